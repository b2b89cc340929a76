#pragma once
// A real main window on a Program in a temporary folder: the program file
// lies in prog/, with or without a "Keys" folder beside it. The platform is
// the scripted one of the engine's tests; boxes and pickers are scripted.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "gui/GuiUserInterface.h"
#include "gui/MainWindow.h"
#include "shared/Dates.h"
#include "support/Fakes.h"

namespace vostrel::gui::test {

struct RigOptions {
  int KeyCount = -1;          // keys in prog/Keys; -1: no such folder
  std::string CommandLine;    // the command line
  std::string IniText;        // the settings file's text, when not empty
  bool RunActivation = true;  // run the first activation
  bool DateTool = true;       // the system has date and time settings to open
  // A black list beside the program, with its date and serials.
  std::optional<Date> ListDate;
  std::vector<std::int32_t> ListSerials;

  RigOptions& Keys(int count) { return KeyCount = count, *this; }
  RigOptions& Arguments(std::string text) { return CommandLine = std::move(text), *this; }
  RigOptions& Ini(std::string text) { return IniText = std::move(text), *this; }
  RigOptions& WithoutActivation() { return RunActivation = false, *this; }
  RigOptions& WithoutDateTool() { return DateTool = false, *this; }
  RigOptions& BlackList(Date date, std::vector<std::int32_t> serials = {}) {
    ListDate = date;
    ListSerials = std::move(serials);
    return *this;
  }
};

// The scripted platform of the engine's tests, on a system that may lack
// date and time settings.
struct RigPlatform : vostrel::test::FakePlatform {
  bool DateTool = true;
  bool OpenDateSettings() override { return DateTool && FakePlatform::OpenDateSettings(); }
};

class WindowRig {
 public:
  explicit WindowRig(const RigOptions& options = RigOptions());
  // Fails the test when a scripted answer or pick was left over.
  ~WindowRig();

  template <class T>
  T* Find(const char* name) const {
    T* found = Window->findChild<T*>(QLatin1String(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QAction* Action(const char* name) const { return Find<QAction>(name); }
  std::filesystem::path Folder(const std::string& name) const { return Dir.path() / name; }
  // A folder with that many distinct keys (and one text file).
  std::filesystem::path MakeKeyFolder(const std::string& name, int keys) const;
  GuiState State() const { return Window->CurrentGuiState(); }

  vostrel::test::TempDir Dir;
  RigPlatform Os;
  GuiUserInterface Ui;
  std::unique_ptr<Program> P;
  std::unique_ptr<MainWindow> Window;
};

// The text of every message shown since the last call, one per entry.
QStringList TakeMessages();

}  // namespace vostrel::gui::test
