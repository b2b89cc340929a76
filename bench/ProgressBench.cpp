// vostrel-progress-bench: how long the user waits for a sign of life in each
// pass of the sorting run. The command-line tool throttles its drawing, so
// this runs the engine in-process, as `vostrel-cli sort` does, with a user
// interface that only notes the moment of every state change and progress
// report.
//
//   vostrel-progress-bench [--today YYYY-MM-DD] [--blacklist FILE] FOLDER
//
// Prints one line per pass: reports, the largest gap between two reports,
// the gap from entering the pass to its first report, from its last report
// to the next state, and the length of the pass (all in ms); then the
// counts of the run. Lines starting with '#' are comments.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "settings/Settings.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using namespace vostrel;

struct Event {
  Clock::time_point At;
  bool StateChange;
  GuiState State;  // for a state change
};

class RecordingUi : public UserInterface {
 public:
  RecordingUi() { Events.reserve(1 << 20); }

  MessageAnswer ShowMessage(const Message& message) override {
    Messages.push_back(message);
    return message.DefaultAnswer();
  }
  void SetGuiState(GuiState state, std::int32_t) override { Events.push_back({Clock::now(), true, state}); }
  void RefreshProgress(std::int32_t, std::int32_t) override { Events.push_back({Clock::now(), false, {}}); }
  // Comes with every state change and report: nothing more to note.
  void Yield() override {}
  void ForceUnload() override {}
  void SettingsToGUI() override {}

  std::vector<Event> Events;
  std::vector<Message> Messages;
};

// The real platform with the date fixed, so key states do not depend on the
// day the benchmark runs.
class FixedDayPlatform : public SystemPlatform {
 public:
  FixedDayPlatform(fs::path programPath, std::optional<Date> today)
      : SystemPlatform(std::move(programPath)), today_(today) {}
  LocalDateTime Now() override {
    LocalDateTime now = SystemPlatform::Now();
    if (today_) now.Day = *today_;
    return now;
  }

 private:
  std::optional<Date> today_;
};

struct RunCounts {
  std::int32_t FilesSeen = 0, KeysFound = 0, UniqueKeys = 0;
  bool LimitReached = false;
  bool Loaded = false;
};

// Every engine call of this program, in the order the command-line tool's
// sort makes them.
RunCounts SortFolder(UserInterface& ui, Platform& os, const fs::path& folder, const fs::path& blackList) {
  Program p(ui, os);
  p.Startup = ComputeStartupValues(os);
  LoadSettings(p.Settings, p.Ini, p.Startup.ProgramFolder, p.Startup.ProgramBaseName);
  p.Startup.StartKeyFolder = fs::absolute(folder);
  p.Startup.StartFolderGiven = true;
  if (!p.LoadCarriedData()) return {};
  if (!blackList.empty()) p.BlackList.OpenUserBlackList(blackList);
  p.SetKeyFolder(p.Startup.StartKeyFolder);
  p.Progress.SetGuiState(GuiState::GuiSearching, 0);
  p.Run.ScanKeyFolder();
  if (p.Progress.CurrentGuiState() == GuiState::GuiReady && !p.Progress.StopRequested) p.Run.RunSorting();
  return {p.Run.FilesSeen, p.Run.KeysFound, p.Run.UniqueKeys, p.Run.LimitReached, true};
}

struct Pass {
  const char* Name;
  GuiState State;
  int Reports = 0;
  double LargestGap = -1, ToFirst = -1, AfterLast = -1, Length = 0;
  bool Seen = false;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A pass runs from its state change to the next change to another state;
// the scan announces its state twice (the caller, then the scan itself).
void Measure(const std::vector<Event>& events, Pass& pass) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!events[i].StateChange || events[i].State != pass.State) continue;
    const Clock::time_point entered = events[i].At;
    Clock::time_point last = entered;
    std::size_t j = i + 1;
    for (; j < events.size(); ++j) {
      const Event& e = events[j];
      if (e.StateChange && e.State != pass.State) break;
      if (e.StateChange) continue;
      if (pass.Reports == 0)
        pass.ToFirst = Ms(e.At - entered);
      else
        pass.LargestGap = std::max(pass.LargestGap, Ms(e.At - last));
      ++pass.Reports;
      last = e.At;
    }
    // A run that ends inside a pass has no next state: the last event ends it.
    const Clock::time_point left = j < events.size() ? events[j].At : events.back().At;
    if (pass.Reports > 0) pass.AfterLast = Ms(left - last);
    pass.Length = Ms(left - entered);
    pass.Seen = true;
    return;
  }
}

std::optional<Date> ParseDate(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) return std::nullopt;
  Date date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
  return date.ok() ? std::optional<Date>(date) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Date> today;
  fs::path blackList, folder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--today" && i + 1 < argc)
      today = ParseDate(argv[++i]);
    else if (arg == "--blacklist" && i + 1 < argc)
      blackList = argv[++i];
    else
      folder = arg;
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: vostrel-progress-bench [--today YYYY-MM-DD] [--blacklist FILE] FOLDER\n");
    return 1;
  }

  RecordingUi ui;
  FixedDayPlatform os(fs::absolute(argv[0]), today);
  const RunCounts counts = SortFolder(ui, os, folder, blackList);
  if (!counts.Loaded) {
    std::fprintf(stderr, "vostrel-progress-bench: the carried tables did not load\n");
    return 1;
  }

  Pass passes[] = {{"scan", GuiState::GuiSearching},
                   {"reading", GuiState::GuiReading},
                   {"duplicates", GuiState::GuiDuplicates},
                   {"copying", GuiState::GuiCopying}};
  std::printf("# pass       reports  largest gap  to first  after last    length (ms; -1: none)\n");
  for (Pass& pass : passes) {
    Measure(ui.Events, pass);
    std::printf("%-12s %8d %12.1f %9.1f %11.1f %9.1f\n", pass.Name, pass.Reports, pass.LargestGap,
                pass.ToFirst, pass.AfterLast, pass.Seen ? pass.Length : -1.0);
  }
  std::printf("counts files %d keys %d unique %d limit %d\n", counts.FilesSeen, counts.KeysFound,
              counts.UniqueKeys, counts.LimitReached ? 1 : 0);
  for (const Message& m : ui.Messages)
    if (m.Icon == MessageIcon::Warning || m.Icon == MessageIcon::Error)
      std::printf("# message: %s\n", m.Lines.empty() ? "" : m.Lines.front().c_str());
  return 0;
}
