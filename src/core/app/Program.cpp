#include "app/Program.h"

namespace vostrel {

Program::Program(UserInterface& ui, Platform& platform)
    : Ui(ui),
      Os(platform),
      EmptyFilter(MakeEmptyFilter()),
      PresetHome(MakePresetHome()),
      PresetWKS(MakePresetWKS()),
      PresetMagazine(MakePresetMagazine()),
      Products(*this),
      BlackLists(*this),
      Keys(*this),
      Run(*this),
      ProgressTick(platform) {}

bool Program::LoadCarriedData() {
  Keys.InitKeyReader();
  // An unusable carried list ends the program at once: nothing after its
  // message runs.
  if (!BlackLists.LoadBlackLists()) return false;
  return Products.LoadProductTables();
}

void Program::SetGuiState(GuiState state) {
  if (MainWindowClosing) return;
  guiState_ = state;
  Ui.SetGuiState(state);
}

void Program::RefreshProgress(std::int32_t count) {
  if (MainWindowClosing) return;
  Ui.RefreshProgress(count);
}

MessageAnswer Program::Show(MessageIcon icon, MessageButtons buttons, int defaultButton,
                            std::vector<std::string> lines, std::string title) {
  Message m;
  m.Icon = icon;
  m.Buttons = buttons;
  m.DefaultButton = defaultButton;
  m.Title = std::move(title);
  m.Lines = std::move(lines);
  return Ui.ShowMessage(m);
}

}  // namespace vostrel
