#pragma once
// The system the command-line tool runs on: the platform the engine sees
// (with an optional fixed "today"), the program's own file and arguments,
// the terminal or console its text goes to, and the user's ways of
// stopping it. What differs per system lives in CliPlatformPosix.cpp and
// CliPlatformWin.cpp.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/Dates.h"
#include "shared/Platform.h"

namespace vostrel::cli {

// The system platform with an optional fixed "today", and without what
// belongs to a window: a script's run must not open the sorted folder in
// the file manager, a link in the browser, the date settings or anything
// on the clipboard (the Windows system platform does all of these).
class CliPlatform : public SystemPlatform {
 public:
  CliPlatform(std::filesystem::path programPath, std::optional<Date> today)
      : SystemPlatform(std::move(programPath)), today_(today) {}
  LocalDateTime Now() override;
  void ShellOpen(const std::filesystem::path&) override {}
  void OpenLink(const std::string&) override {}
  void SetClipboardText(const std::string&) override {}
  bool OpenDateSettings() override { return false; }

 private:
  std::optional<Date> today_;
};

// The program's arguments, its name first, as UTF-8 text for the parser:
// on Linux the bytes as given; on Windows the wide command line, whatever
// the ANSI code page could hold of it. Each becomes a path again only
// through PathFromUtf8.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The running program's file: the system's answer where it gives one;
// otherwise the name it was started by (argv0, UTF-8) made absolute, a bare
// name looked up along PATH as the shell that started us did.
std::filesystem::path OwnProgramPath(const std::string& argv0);

// The lookup along PATH behind OwnProgramPath, given the system's separator
// between the folders of PATH.
std::filesystem::path ProgramPathFromArgv0(const std::string& argv0, char pathListSeparator);

// Whether stderr goes to a terminal: progress is drawn only there.
bool StderrIsTerminal();

// For its lifetime, stdout and stderr carry the tool's UTF-8 text to
// wherever they go: a file or a pipe gets the bytes unchanged (scripts read
// them, on every system alike); a console shows the letters, Cyrillic
// included, and the progress line's escapes, and keeps its settings (code
// page, modes) as the user had them.
class ConsoleText {
 public:
  ConsoleText();
  ~ConsoleText();
  ConsoleText(const ConsoleText&) = delete;
  ConsoleText& operator=(const ConsoleText&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Set when the user asks the tool to stop; the next progress step turns it
// into the engine's stop request.
extern std::atomic<bool> Interrupted;

// From here on, the user's ways of stopping a console program (Ctrl+C, and
// whatever else the system sends a program it wants to end gracefully) set
// Interrupted instead of ending the tool: a run then stops as the window's
// does when closed, and the tool exits with StoppedStatus(). Where the
// system ends the process as soon as it has told it (a console window
// being closed), the process is held until the tool has stopped and exits
// by itself.
void WatchForStopRequests();

// The exit status of a command that a stop request ended: 128 plus the
// signal's number, as shells report a program ended by that signal (130
// for Ctrl+C).
int StoppedStatus();

}  // namespace vostrel::cli
