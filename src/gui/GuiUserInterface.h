#pragma once
// The engine's user interface in the desktop program: message boxes, and
// the main window's public methods once the window exists. Start-up runs
// before the window, so its messages have no owner window yet.
#include <memory>

#include "shared/UserInterface.h"

namespace vostrel::gui {

class MainWindow;
class HelpWindow;

class GuiUserInterface : public UserInterface {
 public:
  GuiUserInterface();
  ~GuiUserInterface() override;

  void Attach(MainWindow* window) { window_ = window; }

  MessageAnswer ShowMessage(const Message& message) override;
  void SetGuiState(GuiState state, std::int32_t keysFound) override;
  void RefreshProgress(std::int32_t count, std::int32_t total) override;
  void Yield() override;
  void ForceUnload() override;
  void SettingsToGUI() override;
  void ShowHelp(std::string_view page) override;
  void ShowDates(const std::string& text) override;

  // The help goes with the main window: the program ends with it.
  void CloseHelp();
  // The help window, once a page was opened; null before.
  HelpWindow* Help() const { return help_.get(); }

 private:
  MainWindow* window_ = nullptr;
  std::unique_ptr<HelpWindow> help_;
};

}  // namespace vostrel::gui
