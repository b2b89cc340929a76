#include "products/ProductNames.h"

#include <algorithm>
#include <limits>
#include <span>

#include "shared/Resources.h"
#include "shared/Text.h"
#include "shared/Wildcard.h"

namespace vostrel {

namespace {

std::size_t CodePointCount(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char b : utf8)
    if ((b & 0xC0) != 0x80) ++n;
  return n;
}

std::vector<std::string_view> SplitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
}

// The rows of a table resource: the decoded text split into lines,
// comments and (nearly) empty lines dropped, each remaining line split into
// its columns. Lines with the wrong number of columns are dropped too, so
// that a stray line in a resource costs one row and not the whole table.
// Answers nothing when the text is empty.
std::optional<std::vector<std::vector<std::string>>> TableRows(std::string_view cp1251, bool squeezeBlanks,
                                                               std::size_t columns) {
  std::string text = Cp1251ToUtf8(cp1251);
  if (squeezeBlanks) text = SqueezeChar(text, U' ');
  if (text.empty()) return std::nullopt;

  std::vector<std::vector<std::string>> rows;
  for (std::string_view line : SplitAt(text, CRLF)) {
    if (StartsWith(line, "//") || CodePointCount(line) <= 5) continue;
    std::string squeezed = SqueezeChar(line, U'\t');
    std::vector<std::string> cells;
    for (std::string_view cell : SplitAt(squeezed, "\t")) cells.emplace_back(cell);
    if (cells.size() != columns) continue;
    rows.push_back(std::move(cells));
  }
  return rows;
}

// A decimal number of the ID column; blanks around it are tolerated.
std::optional<std::int64_t> ParseIdNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Product keys beyond the 32-bit range cannot be in the table.
std::optional<std::int32_t> MakeProductKey(std::int64_t major, std::int64_t minor) {
  std::int64_t key = major * 10000 + minor;
  if (key < std::numeric_limits<std::int32_t>::min() || key > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(key);
}

// Removes every occurrence of "HOME EDITION" from an upper-cased text, left
// to right in one pass.
std::u32string RemoveHomeEdition(std::u32string_view upper) {
  static constexpr std::u32string_view kHomeEdition = U"HOME EDITION";
  std::u32string out;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = upper.find(kHomeEdition, from);
    if (at == std::u32string_view::npos) break;
    out.append(upper.substr(from, at - from));
    from = at + kHomeEdition.size();
  }
  out.append(upper.substr(from));
  return out;
}

}  // namespace

bool ProductNames::LoadProductTables() {
  // All three are attempted so that one damaged table does not hide another.
  bool ids = LoadKnownIds();
  bool names = LoadKnownNames();
  bool often = LoadOftenNames();
  if (ids && names && often) return true;
  ui_.Show(MessageIcon::Error, MessageButtons::Ok, 1,
           {"Не могу загрузить список сокращенных названий продуктов.",
            "Исполняемый файл программы поврежден.", "Программа будет закрыта."});
  return false;
}

std::string_view ProductNames::TableText(std::string_view resourceName) const {
  if (source_) return source_(resourceName);
  std::span<const unsigned char> bytes = Resource(resourceName);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool ProductNames::LoadKnownIds() { return LoadKnownIdsFrom(TableText("KNOWNIDS")); }
bool ProductNames::LoadKnownNames() { return LoadKnownNamesFrom(TableText("KNOWNNAMES")); }
bool ProductNames::LoadOftenNames() { return LoadOftenNamesFrom(TableText("OFTENNAMES")); }

bool ProductNames::LoadKnownIdsFrom(std::string_view cp1251) {
  knownIds_.clear();
  auto rows = TableRows(cp1251, false, 4);
  if (!rows) return false;

  std::vector<KnownIdEntry> table;
  for (const auto& cells : *rows) {
    KnownIdEntry entry;
    const std::string& id = cells[0];
    if (std::size_t dash = id.find('-'); dash != std::string::npos) {
      auto major = ParseIdNumber(std::string_view(id).substr(0, dash));
      auto minor = ParseIdNumber(std::string_view(id).substr(dash + 1));
      if (!major || !minor) return false;
      auto key = MakeProductKey(*major, *minor);
      if (!key) return false;
      entry.Id = *key;
    }
    entry.ShortName = cells[1];
    entry.PreferName = cells[2] == "+";
    entry.Home = cells[3] == "+";
    if (entry.ShortName.empty() || entry.Id < 1) continue;
    // The first row of an ID wins; later ones are slips in the table.
    bool taken =
        std::any_of(table.begin(), table.end(), [&](const KnownIdEntry& e) { return e.Id == entry.Id; });
    if (taken) continue;
    table.push_back(std::move(entry));
  }
  std::sort(table.begin(), table.end(),
            [](const KnownIdEntry& a, const KnownIdEntry& b) { return a.Id < b.Id; });
  knownIds_ = std::move(table);
  return true;
}

bool ProductNames::LoadKnownNamesFrom(std::string_view cp1251) {
  knownNames_.clear();
  knownPatterns_.clear();
  nameMatches_.clear();
  auto rows = TableRows(cp1251, true, 3);
  if (!rows) return false;

  for (const auto& cells : *rows) {
    KnownNameEntry entry;
    entry.Pattern = UpperCase(cells[0]);
    entry.ShortName = cells[1];
    entry.Home = cells[2] == "+";
    if (entry.Pattern.empty() || entry.ShortName.empty()) continue;
    knownPatterns_.push_back(ToU32(entry.Pattern));
    knownNames_.push_back(std::move(entry));
  }
  return true;
}

bool ProductNames::LoadOftenNamesFrom(std::string_view cp1251) {
  oftenNames_.clear();
  auto rows = TableRows(cp1251, true, 2);
  if (!rows) return false;

  std::vector<OftenNameEntry> table;
  for (const auto& cells : *rows) {
    OftenNameEntry entry;
    entry.ShortName = UpperCase(cells[0]);
    entry.FolderName = SqueezeChar(cells[1], U' ');
    if (entry.ShortName.empty() || entry.FolderName.empty()) continue;
    table.push_back(std::move(entry));
  }
  // Byte order of UTF-8 is code point order. Stable, so that of two rows
  // for one short name the earlier one is found.
  std::stable_sort(table.begin(), table.end(), [](const OftenNameEntry& a, const OftenNameEntry& b) {
    return a.ShortName < b.ShortName;
  });
  oftenNames_ = std::move(table);
  return true;
}

std::optional<KnownIdEntry> ProductNames::FindKnownId(std::int32_t productKey) const {
  if (knownIds_.empty()) return std::nullopt;
  // Halve [low, high] until the two ends are neighbours (or one), then
  // look at both ends.
  std::size_t low = 0;
  std::size_t high = knownIds_.size() - 1;
  while (high - low > 1) {
    std::size_t middle = low + (high - low) / 2;
    if (knownIds_[middle].Id <= productKey)
      low = middle;
    else
      high = middle;
  }
  if (knownIds_[low].Id == productKey) return knownIds_[low];
  if (knownIds_[high].Id == productKey) return knownIds_[high];
  return std::nullopt;
}

std::optional<KnownNameMatch> ProductNames::MatchKnownName(const std::string& productName) const {
  // Names come from untrusted files: keep the memory bounded. A real
  // product name is a few dozen characters; a longer one (a key may carry
  // one of nearly 32 KB) is matched every time rather than held a second
  // time beside the product rows, so the cache never holds more than
  // kCachedNames names of at most kCachedNameSize bytes each.
  constexpr std::size_t kCachedNames = 4096;
  constexpr std::size_t kCachedNameSize = 256;
  if (productName.size() > kCachedNameSize) return MatchKnownNameUncached(productName);
  auto known = nameMatches_.find(productName);
  if (known != nameMatches_.end()) return known->second;
  if (nameMatches_.size() >= kCachedNames) nameMatches_.clear();
  std::optional<KnownNameMatch>& answer = nameMatches_[productName];
  answer = MatchKnownNameUncached(productName);
  return answer;
}

std::optional<KnownNameMatch> ProductNames::MatchKnownNameUncached(const std::string& productName) const {
  // Upper-casing maps one code point to one, so upper-casing first and
  // squeezing afterwards gives the same text as the other way round.
  std::u32string name = RemoveHomeEdition(ToU32(UpperCase(productName)));
  name = ToU32(SqueezeChar(FromU32(name), U' '));
  for (std::size_t i = 0; i < knownNames_.size(); ++i)
    if (WildcardMatch(name, knownPatterns_[i]))
      return KnownNameMatch{knownNames_[i].ShortName, knownNames_[i].Home};
  return std::nullopt;
}

std::string ProductNames::FindOftenName(const std::string& shortName) const {
  std::string key = UpperCase(shortName);
  auto it = std::lower_bound(oftenNames_.begin(), oftenNames_.end(), key,
                             [](const OftenNameEntry& e, const std::string& k) { return e.ShortName < k; });
  if (it != oftenNames_.end() && it->ShortName == key) return it->FolderName;
  return {};
}

ProductIdentity ProductNames::IdentifyProduct(std::int32_t major, std::int32_t minor,
                                              const std::string& productName) {
  const bool altNames = settings_.UseAltNames;
  const bool nameOnly = settings_.UANNoID;

  std::optional<KnownIdEntry> byId;
  if (auto key = MakeProductKey(major, minor)) byId = FindKnownId(*key);
  shortNameById_ = byId ? byId->ShortName : std::string();
  idPrefersName_ = byId && byId->PreferName;
  const bool idHome = byId && byId->Home;

  std::optional<std::optional<KnownNameMatch>> byName;
  if (altNames) {
    byName = MatchKnownName(productName);
    shortNameByName_ = *byName ? (*byName)->ShortName : std::string();
  }

  if (!shortNameById_.empty() && !idPrefersName_ && !nameOnly) return {shortNameById_, idHome, false};

  if (!byName) byName = MatchKnownName(productName);
  if (*byName && !(*byName)->ShortName.empty()) return {(*byName)->ShortName, (*byName)->Home, true};
  return {nameOnly ? std::string() : shortNameById_, idHome, false};
}

}  // namespace vostrel
