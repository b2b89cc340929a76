#pragma once
// The vendor's black list of blocked serial numbers in use, and where it
// came from: the list the program carries, the bases of an installed
// anti-virus, a black.lst beside the program, or a file the user opens.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "shared/Dates.h"
#include "shared/FileIo.h"
#include "shared/Platform.h"
#include "shared/StartupValues.h"
#include "shared/UserInterface.h"

namespace vostrel {

enum class BlackListSource : std::int32_t {
  SourceNone = 0,
  SourceBuiltIn = 1,
  SourceAntivirus = 2,
  SourceProgramFolder = 3,
  SourceUserFile = 4,
};

// The list in use. Date, length, table, source and path change together.
struct BlackListTable {
  vostrel::Date Date = NoDate;
  std::int32_t Length = 0;
  // The table of the file: Entries[0] is the entry count stored before the
  // serial values, Entries[1..] are the serial values, ascending.
  std::vector<std::int32_t> Entries;
  BlackListSource Source = BlackListSource::SourceNone;
  // The file the list was read from; empty for the built-in list.
  std::filesystem::path SourcePath;
  // Per source (index = source value, 1 to 4; index 0 unused): the ISO date
  // of the list seen there, "/" and its length; empty when none was seen.
  std::array<std::string, 5> SourceSummaries;
};

class BlackList {
 public:
  // startup gives the program's folder, where a black.lst of the user's
  // own may lie.
  BlackList(UserInterface& ui, Platform& platform, const StartupValues& startup);

  // Loading. LoadBuiltInBlackList and LoadBlackLists answer false when the
  // list the program carries is unusable: the user has been told, and the
  // caller must end the program at once without saving anything.
  bool LoadBuiltInBlackList();
  bool LoadBlackLists();
  void LoadBlackListFile(const std::filesystem::path& path, BlackListSource source);
  void OpenUserBlackList(const std::filesystem::path& path);

  // The registry keys of installed anti-virus products, in the order tried.
  static const std::array<std::string, 3>& AntivirusRegistryKeys();
  std::filesystem::path GetAntivirusBlackListPath(const std::string& keyPath);
  std::string ReadRegistryString(const std::string& keyPath, const std::string& valueName);
  // ProgramFolder followed by black.lst.
  std::filesystem::path ProgramFolderBlackListPath() const;

  // Lookup for the key reader: only the serial values count, never the
  // entry count stored before them.
  bool IsBlackListed(std::int32_t serial) const;

  const BlackListTable& Table() const { return table_; }
  Date BlackListDate() const { return table_.Date; }
  std::int32_t BlackListLength() const { return table_.Length; }
  BlackListSource Source() const { return table_.Source; }
  const std::filesystem::path& SourcePath() const { return table_.SourcePath; }
  const std::string& SourceSummary(BlackListSource source) const;

  static std::string SourceName(BlackListSource source);
  std::string CurrentSourceName() const;
  // Four lines, one per source, joined by CR LF (no line break at the end).
  std::string AllSourcesText() const;
  // The black-list lines of the environment report, from the list's date
  // on; the last four are the lines of AllSourcesText.
  std::vector<std::string> EnvironmentLines() const;

  // Saving; both report the outcome to the user themselves. Writes go
  // through a temporary file, so a failed save leaves the old target as it
  // was.
  void SaveBlackListAsText(const std::filesystem::path& target);
  void SaveBlackListAsBinary(const std::filesystem::path& target);
  // The text form of the list in use (UTF-8, CR LF line ends).
  std::string BlackListText() const;
  // The proposed name of a save: black_ and the list's date (xxx if unknown).
  std::string ProposedSaveName() const;

  // The image LoadBuiltInBlackList reads: the program's resource unless a
  // test gives another one.
  void SetBuiltInImage(std::span<const std::uint8_t> image) { builtIn_ = image; }

 private:
  void ShowSaveFailure(const std::filesystem::path& target, const FileResult& failure);
  std::vector<std::string> SourceLines() const;

  UserInterface& ui_;
  Platform& platform_;
  const StartupValues& startup_;
  BlackListTable table_;
  std::span<const std::uint8_t> builtIn_;
};

}  // namespace vostrel
