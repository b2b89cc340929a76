#pragma once
// Reads one key file into the one current KeyRecord and derives its state,
// new file name, filter verdict and report.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "keys/KeyRecord.h"
#include "run/TextList.h"
#include "shared/UserInterface.h"

namespace vostrel {

struct Program;

// The texts shown for each key state.
std::string_view StateText(KeyState state);
// The icon of the key information box: error for a file that is no key,
// information for a usable key, warning for the rest.
MessageIcon KeyInfoIcon(KeyState state);

class KeyReader {
 public:
  explicit KeyReader(Program& program) : program_(program) { productRows_.OriginalCase = true; }

  // Once, before the first key: empties the product rows (which keep their
  // letter case) and resets the record.
  void InitKeyReader();

  // Reads the file and fills the whole record: fields, short name, state,
  // sub-folder, new file name, filter verdict and the full report. Never
  // fails: a file that cannot be read is NotAKey, a key that cannot be
  // parsed is UnknownFormat.
  void ReadKey(const std::filesystem::path& path);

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

 private:
  Program& program_;
  KeyRecord record_;
  clsTXTList_MD5 productRows_;
  std::vector<std::uint8_t> spare_;  // Data's buffer, kept between keys
};

}  // namespace vostrel
