#include "app/WindowLifecycle.h"

#include <optional>
#include <system_error>

#include "app/CommandLine.h"
#include "app/DateCheck.h"
#include "app/Help.h"
#include "app/Program.h"
#include "app/WindowsVersion.h"
#include "settings/Settings.h"

namespace vostrel {

bool InitProgram(Program& program, const std::string& processArguments,
                 const std::filesystem::path& settingsFile) {
  // Only a system that tells its Windows version can be too old: other
  // systems have none, and a Windows that cannot be asked is no older one
  // (a 64-bit program starts on nothing before Windows XP x64).
  const std::optional<WindowsVersionInfo> version = program.Os.WindowsVersion();
  if (version && !CheckWindowsVersion(program.Ui, version)) return false;
  program.Startup = ComputeStartupValues(program.Os);
  if (settingsFile.empty())
    LoadSettings(program.Settings, program.Ini, program.Startup.ProgramFolder,
                 program.Startup.ProgramBaseName);
  else
    LoadSettings(program.Settings, program.Ini, settingsFile);
  program.Progress.MainWindowClosing = false;
  return ApplyCommandLine(program.Startup, program.Settings, program.Ui, processArguments);
}

void LoadMainWindow(Program& program) {
  MainWindowModel& window = program.Window;
  ApplyNamingMode(window, program.Settings);
  // The window shows the settings once; its option handlers stay deaf to
  // the clicks this raises, and to any other, until the first activation.
  {
    const ScopedFlag listening(window.AllowOptionEvents, true);
    program.Ui.SettingsToGUI();
  }
  CheckSystemDate(window, program.Ui, program.Os, program.BlackList.BlackListDate(), true);
  program.Progress.SetGuiState(GuiState::GuiLoading, program.Run.KeysFound);
}

bool ActivateMainWindow(Program& program) {
  MainWindowModel& window = program.Window;
  if (!window.FirstActivation) return true;
  // Off before anything is loaded: the date question below is modal, and
  // the window may be activated again when it closes.
  window.FirstActivation = false;
  if (!program.LoadCarriedData()) return false;
  CheckSystemDate(window, program.Ui, program.Os, program.BlackList.BlackListDate(), false);
  NormalizeStartFolder(program.Startup);
  window.AllowOptionEvents = true;
  const std::filesystem::path& start = program.Startup.StartKeyFolder;
  std::error_code ec;
  if (!start.empty() && std::filesystem::is_directory(start, ec)) {
    program.SetKeyFolder(start);
    StartScan(program);
  } else {
    program.Progress.SetGuiState(GuiState::GuiNoKeys, program.Run.KeysFound);
  }
  return true;
}

void StartScan(Program& program) {
  program.Progress.SetGuiState(GuiState::GuiSearching, program.Run.KeysFound);
  program.Run.ScanKeyFolder();
}

bool AskBusyClose(UserInterface& ui, GuiState state, bool forcedClose) {
  const bool busy = state != GuiState::GuiNoKeys && state != GuiState::GuiReady;
  if (!busy || forcedClose) return true;
  return ui.Show(MessageIcon::Warning, MessageButtons::YesNo, 2,
                 {"Программа занята.", "Прервать ее работу?"}) == MessageAnswer::Yes;
}

void CloseMainWindow(Program& program) {
  DeleteHelpFile(program.Startup.HelpFilePath);
  program.Progress.StopRequested = true;
  program.Progress.MainWindowClosing = true;
}

}  // namespace vostrel
