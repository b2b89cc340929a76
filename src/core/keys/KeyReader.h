#pragma once
// Reads one key file into the one current KeyRecord and derives its state,
// new file name, filter verdict and report.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "blacklist/BlackList.h"
#include "filter/Filter.h"
#include "keys/KeyParser.h"
#include "keys/KeyRecord.h"
#include "products/ProductNames.h"
#include "settings/AppSettings.h"
#include "shared/Platform.h"
#include "shared/TextList.h"
#include "shared/UserInterface.h"

namespace vostrel {

// The texts shown for each key state.
std::string_view StateText(KeyState state);
// The icon of the key information box: error for a file that is no key,
// information for a usable key, warning for the rest.
MessageIcon KeyInfoIcon(KeyState state);

// Whether the filter in use ignores the key: the settings' filter when
// UseFilter is on. ignoredFolder is the key folder's sub-folder "Ignored"
// (empty when no key folder is set).
bool ApplyFilter(const AppSettings& settings, const FilterPatterns& patterns, const KeyRecord& key,
                 const std::filesystem::path& ignoredFolder);

// A key file read and parsed apart from the reader: every field the file
// alone decides. The reader's tables and settings are not needed for it, so
// it may be made on any thread; KeyReader::FinishKey completes it.
struct ParsedKey {
  KeyRecord Record;
  // Whether the file was read at all (a regular file of key size); only a
  // read file gets a product identity and a product row.
  bool Loaded = false;
};

class KeyReader {
 public:
  KeyReader(const AppSettings& settings, const FilterPatterns& patterns, ProductNames& products,
            const BlackList& blackList, Platform& platform, UserInterface& ui)
      : settings_(settings),
        patterns_(patterns),
        products_(products),
        blackList_(blackList),
        platform_(platform),
        ui_(ui) {
    productRows_.OriginalCase = true;
  }

  // The key folder's sub-folder "Ignored" as the last scan found it; the
  // filter's "in Ignored" criterion compares key paths with it.
  void SetIgnoredFolder(std::filesystem::path folder) { ignoredFolder_ = std::move(folder); }

  // Once, before the first key: empties the product rows (which keep their
  // letter case) and resets the record.
  void InitKeyReader();

  // Reads the file and fills the whole record: fields, short name, state,
  // sub-folder, new file name, filter verdict and the full report. Never
  // fails: a file that cannot be read is NotAKey, a key that cannot be
  // parsed is UnknownFormat. The same as LoadKey followed by FinishKey.
  void ReadKey(const std::filesystem::path& path);

  // The first half of ReadKey: reads key.Record.Path and parses it into
  // key.Record (which starts out empty; the capacity of its Data is reused).
  // Touches nothing but its arguments, so several threads may load keys at
  // once. Leaves the parsed bytes in Data for the caller to release. When
  // fileBytes is given and the file is a key, it receives the file's bytes
  // as they are on disk; with KeyDigest::Later the caller sets the digest.
  static void LoadKey(ParsedKey& key, bool fixDate, std::vector<std::uint8_t>* fileBytes = nullptr,
                      KeyDigest digest = KeyDigest::Now, SizedFileReader* reader = nullptr);
  // The second half: makes the loaded key the current record and derives
  // what the reader's tables and settings decide: short name, product row,
  // state, sub-folder, new file name, filter verdict and, with withReport,
  // the report. Runs on the reader's thread.
  void FinishKey(ParsedKey key, bool withReport = true);

  // State and SubFolder of the current record (today from the platform).
  void EvaluateState();
  // NewFileName of the current record; applies the lower-case setting to it
  // and to a licence-type SubFolder.
  void BuildNewName();
  // ReportText: thirteen lines, and with withNameAndFilter the new name and
  // (while the filter is in use) its verdict.
  void BuildKeyReport(bool withNameAndFilter);

  // Reads the key and shows its report in one box with the OK button.
  void ShowKeyInfo(const std::filesystem::path& path);

  const KeyRecord& Record() const { return record_; }

  // One row per distinct product seen in the alternative names mode.
  std::string ProductRowsText() { return productRows_.ListToTXT(); }
  std::int32_t ProductRowsCount() const { return productRows_.Count(); }
  // The rows of ProductRowsText one by one, without the line breaks, so a
  // long list is written without being joined in memory. False when a row
  // could not be read back (see clsTXTList_MD5::ForEachSorted).
  bool ForEachProductRow(const std::function<void(std::string_view)>& sink) {
    return productRows_.ForEachSorted(sink);
  }

 private:
  const AppSettings& settings_;
  const FilterPatterns& patterns_;
  ProductNames& products_;
  const BlackList& blackList_;
  Platform& platform_;
  UserInterface& ui_;
  std::filesystem::path ignoredFolder_;
  KeyRecord record_;
  clsTXTList_MD5 productRows_;
  std::vector<std::uint8_t> spare_;  // Data's buffer, kept between keys
};

}  // namespace vostrel
