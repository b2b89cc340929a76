#pragma once
// Scripted stand-ins for the user and the platform, and a temporary folder.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "shared/Platform.h"
#include "shared/UserInterface.h"

namespace vostrel::test {

class FakeUi : public UserInterface {
 public:
  // Answers given in order; when the script is empty the default button.
  std::deque<MessageAnswer> Answers;
  std::vector<Message> Messages;
  std::vector<GuiState> States;
  // Every progress step: its count and its total.
  std::vector<std::int32_t> Progress;
  std::vector<std::int32_t> Totals;
  int Yields = 0;
  int Unloads = 0;
  int SettingsShown = 0;
  std::vector<std::string> HelpShown;  // the pages opened, in order
  std::vector<std::string> Dates;      // every text of the dates label
  // Called on every progress step (a test may set StopRequested here).
  std::function<void(std::int32_t)> OnProgress;
  std::function<void()> OnSettingsToGUI;

  MessageAnswer ShowMessage(const Message& message) override;
  void SetGuiState(GuiState state, std::int32_t) override { States.push_back(state); }
  void RefreshProgress(std::int32_t count, std::int32_t total) override;
  void Yield() override { ++Yields; }
  void ForceUnload() override { ++Unloads; }
  void SettingsToGUI() override {
    ++SettingsShown;
    if (OnSettingsToGUI) OnSettingsToGUI();
  }
  void ShowHelp(std::string_view page) override { HelpShown.emplace_back(page); }
  void ShowDates(const std::string& text) override { Dates.push_back(text); }

  // All message texts joined, for "contains" checks.
  std::string AllText() const;
};

class FakePlatform : public Platform {
 public:
  LocalDateTime Moment{Date{std::chrono::year{2008}, std::chrono::month{11}, std::chrono::day{20}}, 12, 0, 0};
  std::uint32_t Tick = 0;
  std::uint32_t TickStep = 150;                 // every call a progress step by default
  std::map<std::string, std::string> Registry;  // "key|value" -> text
  std::map<std::string, std::string> Env;
  std::filesystem::path Program = "/opt/vostrel/Vostrel";
  std::vector<std::filesystem::path> Opened;
  std::vector<std::string> Links;
  std::string Clipboard;
  int DateSettingsOpened = 0;
  // Called when the date settings are opened (a test may set the clock here).
  std::function<void()> OnDateSettings;

  LocalDateTime Now() override { return Moment; }
  std::uint32_t TickCount() override { return Tick += TickStep; }
  std::string ReadRegistryString(const std::string& key, const std::string& value) override;
  void ShellOpen(const std::filesystem::path& target) override { Opened.push_back(target); }
  void OpenLink(const std::string& url) override { Links.push_back(url); }
  void SetClipboardText(const std::string& text) override { Clipboard = text; }
  bool OpenDateSettings() override;
  std::filesystem::path ProgramPath() override { return Program; }
  std::optional<std::string> Environment(const std::string& name) override;
  std::optional<WindowsVersionInfo> Version = WindowsVersionInfo{2, 5, 1, "Service Pack 3"};
  std::optional<WindowsVersionInfo> WindowsVersion() override { return Version; }
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A Program wired to the fakes; the program file lies in a temporary folder.
struct TestProgram {
  TempDir Dir;
  FakeUi Ui;
  FakePlatform Os;
  std::unique_ptr<vostrel::Program> P;
  TestProgram();
  // Starts as the window does, without a start folder, so the program waits
  // with no keys; then forgets what the start showed. False when it ended.
  bool StartWaiting();
  vostrel::Program& operator*() { return *P; }
  vostrel::Program* operator->() { return P.get(); }
};

Date Ymd(int y, unsigned m, unsigned d);

}  // namespace vostrel::test
