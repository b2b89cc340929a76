#pragma once
// The one context that owns all of the program's state. A test builds a
// fresh Program with scripted user interface and platform; nothing leaks
// between programs.
#include <cstdint>

#include "app/StartupValues.h"
#include "blacklist/BlackList.h"
#include "filter/Filter.h"
#include "keys/KeyReader.h"
#include "products/ProductNames.h"
#include "run/SortingRun.h"
#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "shared/Platform.h"
#include "shared/ProgressTick.h"
#include "shared/UserInterface.h"

namespace vostrel {

struct Program {
  Program(UserInterface& ui, Platform& platform);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  UserInterface& Ui;
  Platform& Os;

  StartupValues Startup;
  IniFile Ini;
  AppSettings Settings;
  KeyFilter EmptyFilter;
  KeyFilter PresetHome;
  KeyFilter PresetWKS;
  KeyFilter PresetMagazine;
  FilterPatterns Patterns;
  ProductNames Products;
  BlackList BlackLists;
  KeyReader Keys;
  SortingRun Run;
  vostrel::ProgressTick ProgressTick;

  // The only signal the long operations poll; set by the scan's stop
  // question and by closing the window.
  bool StopRequested = false;
  // From the moment the window starts closing: state and progress calls do
  // nothing any more.
  bool MainWindowClosing = false;

  // The engine's way to reach the window: both do nothing once it closes.
  void SetGuiState(GuiState state);
  void RefreshProgress(std::int32_t count);
  GuiState CurrentGuiState() const { return guiState_; }

  // The loads of the window's first activation: the key reader, the black
  // lists and the product tables. False when a table the program carries is
  // unusable (its loader has shown why); the program then ends.
  bool LoadCarriedData();

  // Shows a message; lines are joined by CR LF.
  MessageAnswer Show(MessageIcon icon, MessageButtons buttons, int defaultButton,
                     std::vector<std::string> lines, std::string title = "Vostrel");

 private:
  GuiState guiState_ = GuiState::GuiLoading;
};

}  // namespace vostrel
