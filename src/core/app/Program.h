#pragma once
// The one context that owns all of the program's state and hands each
// module what it uses. A test builds a fresh Program with a scripted user
// interface and platform; nothing leaks between programs.
#include <filesystem>

#include "app/MainWindowModel.h"
#include "blacklist/BlackList.h"
#include "filter/Filter.h"
#include "keys/KeyReader.h"
#include "products/ProductNames.h"
#include "run/SortingRun.h"
#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "shared/Platform.h"
#include "shared/Progress.h"
#include "shared/StartupValues.h"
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
  FilterPatterns Patterns;
  vostrel::Progress Progress;
  ProductNames Products;
  vostrel::BlackList BlackList;
  vostrel::KeyReader KeyReader;
  SortingRun Run;
  // The engine's model of the main window; the window draws what it says.
  MainWindowModel Window;

  // The one way a folder becomes the key folder (the scan is separate).
  void SetKeyFolder(const std::filesystem::path& folder) { Run.SetKeyFolder(folder); }

  // The loads of the window's first activation: the key reader, the black
  // lists and the product tables. False when a table the program carries is
  // unusable (its loader has shown why); the program then ends.
  bool LoadCarriedData();
};

}  // namespace vostrel
