#include "app/Program.h"

namespace vostrel {

Program::Program(UserInterface& ui, Platform& platform)
    : Ui(ui),
      Os(platform),
      Progress(ui, platform),
      Products(ui, Settings),
      BlackList(ui, platform, Startup),
      KeyReader(Settings, Patterns, Products, BlackList, platform, ui),
      Run(Progress, ui, platform, Settings, KeyReader, BlackList, Products, Startup) {}

bool Program::LoadCarriedData() {
  KeyReader.InitKeyReader();
  // An unusable carried list ends the program at once: nothing after its
  // message runs.
  if (!BlackList.LoadBlackLists()) return false;
  return Products.LoadProductTables();
}

}  // namespace vostrel
