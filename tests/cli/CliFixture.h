#pragma once
// What the end-to-end tests of vostrel-cli share on every system: the
// program started as a child with its output collected as it comes, the
// test's own folder, and a finished sort as the reference for runs that
// were stopped or killed. How a child is started is the system's own
// (ChildPosix.cpp, ChildWin.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/Fakes.h"
#include "support/Files.h"

namespace vostrel::test {

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
  // The tool never ran: the child could not take the user or start it.
  bool NotStarted = false;
};

// What only POSIX can ask of a child (ChildPosix.h).
struct PosixLimits;

// How the tool is started.
struct How {
  std::filesystem::path WorkingFolder;  // empty: the test's own
  std::string Argv0;                    // empty: the program's path
  std::string SearchPath;               // PATH for the tool; empty: inherited
  std::shared_ptr<const PosixLimits> Limits;
};

How InFolder(const std::filesystem::path& folder);

// A program started with the given arguments (UTF-8, without its own name),
// stdout and stderr collected from pipes, stdin empty.
class Child {
 public:
  Child(const std::filesystem::path& program, const std::vector<std::string>& args, const How& how = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Running();
  // Returns once the child has written on stderr, or has ended.
  void AwaitErr();
  // Ends the child outright, with no chance to clean up (SIGKILL,
  // TerminateProcess).
  void Kill();
  // Waits for the end; the exit status and everything written.
  Result Finish();

  // The system's own view of the child, for the tests of one system.
  struct Process;
  Process& Native() { return *process_; }

 private:
  std::unique_ptr<Process> process_;
};

// The vostrel-cli of this build.
std::filesystem::path CliProgram();

// A path as the tool takes it on its command line and gives it in JSON;
// and back. Never through the ANSI code page.
std::string U8(const std::filesystem::path& path);
std::filesystem::path PathOf(const nlohmann::json& text);

// The tool's JSON output as nlohmann reads it, which refuses the escape of
// a lone surrogate (\udce0: a name that is no valid text): such an escape
// is read as a character of the private plane 15 (U+F0000 plus its
// distance from U+D800), which PathOf turns back into the name's own.
nlohmann::json ParseJson(const std::string& text);

bool Contains(const std::string& text, const std::string& part);
// The output's last line, without its line end.
std::string LastLine(const std::string& out);

// count typical keys in sub-folders of a hundred under keys.
void WriteKeyTree(const std::filesystem::path& keys, unsigned count);
// The sorted folder a run made in keys; empty while there is none.
std::filesystem::path SortedFolderIn(const std::filesystem::path& keys);

// Every entry below the key folder but the sorted folders, with its bytes,
// size, mode and time: what a run must never change. A folder's time
// changes with every name made or removed in it, so a temporary file that
// came and went shows as well.
struct SourceEntry {
  std::string Bytes;
  std::uintmax_t Size = 0;
  std::filesystem::perms Mode{};
  std::filesystem::file_time_type Time{};
  bool operator==(const SourceEntry&) const = default;
};
std::map<std::string, SourceEntry> SourceState(const std::filesystem::path& keys);

// A sort that ran to its end, as the reference for one that was stopped or
// killed: where every key goes, the folders on the way, and its read-me.
struct FinishedSort {
  std::filesystem::path Sorted;
  std::map<std::filesystem::path, std::string> Expected;
  std::set<std::filesystem::path> Folders;
  std::string ReadMe;

  // From the run's JSON; the sorted folder is removed, ready for the next.
  static FinishedSort From(const nlohmann::json& j, const std::filesystem::path& keys);
  // What a stopped or killed run left is part of the finished run: only
  // whole keys, each byte for byte the one the finished run puts there; the
  // folders on their way; a whole read-me or none; nothing else, no
  // temporary file. The folder is removed afterwards.
  void CheckWhatIsLeft(const std::string& moment) const;
};

class CliTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Every run names a settings file, so none lying beside the tool counts.
  std::filesystem::path emptyIni = dir / "empty.ini";

  CliTest();
  ~CliTest() override;

  Result Exec(const std::filesystem::path& program, const std::vector<std::string>& args,
              const How& how = {});
  // The arguments with the sample keys' "today" and no settings, unless
  // they name their own.
  std::vector<std::string> WithDefaults(const std::vector<std::string>& args) const;
  // The tool with WithDefaults.
  Result Run(const std::vector<std::string>& args, const How& how = {});
  // The tool in a folder of the test's own, so that the test decides what
  // lies beside it.
  std::filesystem::path InstalledCopy();

 private:
  std::filesystem::path installed_;
};

}  // namespace vostrel::test
