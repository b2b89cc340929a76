#pragma once
// The commands of vostrel-cli on one Program, set up as the desktop program
// sets itself up at start.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CliPlatform.h"
#include "CliUi.h"
#include "app/Program.h"

namespace vostrel::cli {

// The options after checking: every path absolute and tidy, files known to
// be readable; an empty path was not given.
struct Options {
  std::filesystem::path IniFile;
  std::filesystem::path BlackListFile;
  // The folder the sort command names: the user's choice of key folder.
  std::filesystem::path KeyFolder;
  bool AltNames = false;
  bool NameOnly = false;
  std::string Filter;
  bool Yes = false;
  bool Json = false;
};

// A date typed as YYYY-MM-DD: a real calendar day of the years 1900 to 9999.
std::optional<Date> ParseIsoDate(const std::string& text);

// The file a file option names, made absolute and tidy; nothing when it is
// no file that can be read (not given a name, missing, a folder, a pipe or
// a device, no read permission): the reason is printed on stderr. Such a
// file would otherwise be passed over without a word.
std::optional<std::filesystem::path> ReadableFileOption(const std::string& option, const std::string& value);

// The settings file read when --ini is not given, named as the loader names it.
std::filesystem::path DefaultSettingsFile(const std::filesystem::path& programPath);

class Session {
 public:
  Session(std::filesystem::path programPath, std::optional<Date> today, Options options, bool progress);

  // Everything the window does at start: start-up values, settings and
  // options, the key folder as the user's choice, key reader, black lists
  // and product tables. False when a carried table cannot be loaded (its
  // message was shown).
  bool Start();

  // Each answers the exit status: 0, 1 for refused input, 2 when anything
  // failed or warned, from the loads at start-up on.
  int Info(const std::vector<std::string>& files);
  int BlackListReport(const std::string& saveText, const std::string& saveBinary);
  int UnSign(const std::string& key, const std::string& output);
  // The sorting run on the key folder of the options.
  int Sort();

 private:
  // status, or 2 once any error or warning was shown since start-up, or
  // when the black list the user named is not the one in use.
  int Finish(int status) const;

  Options options_;
  bool userListUnused_ = false;
  CliPlatform platform_;
  CliUi ui_;
  std::unique_ptr<Program> program_;
};

}  // namespace vostrel::cli
