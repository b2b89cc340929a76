#pragma once
// The three product tables the program carries and the mapping of a key's
// product to its short name (mdlShortName).
//
// KNOWNIDS maps a product ID to a short name, KNOWNNAMES maps product name
// patterns to short names (first match wins), OFTENNAMES names the folder
// into which extra sorting puts the commercial keys of a product.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/AppSettings.h"
#include "shared/UserInterface.h"

namespace vostrel {

struct ProductIdentity {
  std::string ShortName;
  bool IsHomeProduct = false;
  bool IdentifiedByName = false;
};

struct KnownIdEntry {
  std::int32_t Id = 0;  // major * 10000 + minor
  std::string ShortName;
  bool PreferName = false;  // the product name decides first
  bool Home = false;
};

struct KnownNameEntry {
  std::string Pattern;  // upper-cased
  std::string ShortName;
  bool Home = false;
};

struct OftenNameEntry {
  std::string ShortName;  // upper-cased
  std::string FolderName;
};

struct KnownNameMatch {
  std::string ShortName;
  bool Home = false;
};

class ProductNames {
 public:
  ProductNames(UserInterface& ui, const AppSettings& settings) : ui_(ui), settings_(settings) {}

  // Loads all three tables (every one is attempted); on failure shows the
  // three-line message and answers false (the caller ends the program).
  bool LoadProductTables();

  // Where the loaders take a table's text from: by default the carried
  // resource of that name ("KNOWNIDS", "KNOWNNAMES", "OFTENNAMES"). Another
  // source lets a damaged table be tried without touching the resources.
  using TableSource = std::function<std::string_view(std::string_view resourceName)>;
  void SetTableSource(TableSource source) { source_ = std::move(source); }

  // Each empties its table and loads it from its resource; answers success.
  // A failed load leaves its table empty.
  bool LoadKnownIds();
  bool LoadKnownNames();
  bool LoadOftenNames();

  // The same loaders over given Windows-1251 bytes in place of the
  // resource, so that the loading rules can be exercised on their own.
  bool LoadKnownIdsFrom(std::string_view cp1251);
  bool LoadKnownNamesFrom(std::string_view cp1251);
  bool LoadOftenNamesFrom(std::string_view cp1251);

  std::int32_t KnownIdsCount() const { return static_cast<std::int32_t>(knownIds_.size()); }
  std::int32_t KnownNamesCount() const { return static_cast<std::int32_t>(knownNames_.size()); }
  std::int32_t OftenNamesCount() const { return static_cast<std::int32_t>(oftenNames_.size()); }

  // The loaded rows: KNOWNIDS sorted by Id, KNOWNNAMES in file order,
  // OFTENNAMES sorted by short name.
  const std::vector<KnownIdEntry>& KnownIds() const { return knownIds_; }
  const std::vector<KnownNameEntry>& KnownNames() const { return knownNames_; }
  const std::vector<OftenNameEntry>& OftenNames() const { return oftenNames_; }

  // Sets ShortNameById and IdPrefersName, and ShortNameByName in the
  // alternative names mode.
  ProductIdentity IdentifyProduct(std::int32_t major, std::int32_t minor, const std::string& productName);
  // The KNOWNIDS row with that product key (major * 10000 + minor).
  std::optional<KnownIdEntry> FindKnownId(std::int32_t productKey) const;
  // Short name and home flag of the first KNOWNNAMES row matching the name
  // ("Home Edition" removed, blanks squeezed, letter case ignored).
  std::optional<KnownNameMatch> MatchKnownName(const std::string& productName) const;
  // FolderName of the OFTENNAMES row with that short name (letter case
  // ignored), or "".
  std::string FindOftenName(const std::string& shortName) const;

  const std::string& ShortNameById() const { return shortNameById_; }
  bool IdPrefersName() const { return idPrefersName_; }
  const std::string& ShortNameByName() const { return shortNameByName_; }

 private:
  std::optional<KnownNameMatch> MatchKnownNameUncached(const std::string& productName) const;
  std::string_view TableText(std::string_view resourceName) const;

  UserInterface& ui_;
  const AppSettings& settings_;
  TableSource source_;
  std::vector<KnownIdEntry> knownIds_;
  std::vector<KnownNameEntry> knownNames_;
  std::vector<std::u32string> knownPatterns_;  // knownNames_[i].Pattern as code points
  // Answers of MatchKnownName by product name: a collection holds a few
  // dozen names over thousands of keys, and the pattern walk is costly.
  mutable std::unordered_map<std::string, std::optional<KnownNameMatch>> nameMatches_;
  std::vector<OftenNameEntry> oftenNames_;
  std::string shortNameById_;
  bool idPrefersName_ = false;
  std::string shortNameByName_;
};

}  // namespace vostrel
