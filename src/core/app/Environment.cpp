/*
 * Builds the report on the key folder and the black list, and runs the reload: black lists first,
 * then the date check, then the scan. The window's state guards the reload against starting in the
 * middle of other work. A failed load ends it before the date check and the scan.
 */
#include "app/Environment.h"

#include "app/DateCheck.h"
#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "shared/Paths.h"

namespace vostrel {

std::vector<std::string> EnvironmentLines(const SortingRun& run, const BlackList& blackList) {
  std::vector<std::string> lines;
  if (run.KeyFolder().empty()) {
    lines.push_back("Папка с ключами:\t\t<нет>");
  } else {
    lines.push_back("Папка с ключами:");
    lines.push_back(PathText(run.KeyFolder()));
    lines.push_back("Количество ключей в ней:\t" + std::to_string(run.KeysFound));
  }
  lines.push_back("");
  for (std::string& line : blackList.EnvironmentLines()) lines.push_back(std::move(line));
  return lines;
}

void ShowEnvironment(UserInterface& ui, const SortingRun& run, const BlackList& blackList) {
  ui.Show(MessageIcon::Information, MessageButtons::Ok, 1, EnvironmentLines(run, blackList));
}

void ReloadAndRescan(Program& program) {
  if (!CommandsEnabled(program.Progress.CurrentGuiState())) return;
  // GuiLoading is a state CommandsEnabled refuses, so a second reload cannot start while the date
  // check yields to the window.
  program.Progress.SetGuiState(GuiState::GuiLoading, program.Run.KeysFound);
  // The carried list was usable at start and cannot fail now; should it,
  // the program ends as it would have at start.
  if (!program.BlackList.LoadBlackLists()) {
    program.Ui.ForceUnload();
    return;
  }
  CheckSystemDate(program.Window, program.Ui, program.Os, program.BlackList.BlackListDate(), false);
  StartScan(program);
}

}  // namespace vostrel
