#include "gui/GuiUserInterface.h"

#include <QCoreApplication>

#include "gui/HelpWindow.h"
#include "gui/MainWindow.h"
#include "gui/MessageBox.h"
#include "gui/Widgets.h"

namespace vostrel::gui {

GuiUserInterface::GuiUserInterface() = default;
GuiUserInterface::~GuiUserInterface() = default;

MessageAnswer GuiUserInterface::ShowMessage(const Message& message) {
  return MessageBox::Show(window_ && window_->isVisible() ? window_ : nullptr, message);
}

void GuiUserInterface::SetGuiState(GuiState state, std::int32_t keysFound) {
  if (window_) window_->SetGuiState(state, keysFound);
}

void GuiUserInterface::RefreshProgress(std::int32_t count, std::int32_t total) {
  if (window_) window_->RefreshProgress(count, total);
}

void GuiUserInterface::Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void GuiUserInterface::ForceUnload() {
  if (window_) window_->ForceUnload();
}

void GuiUserInterface::SettingsToGUI() {
  if (window_) window_->SettingsToGUI();
}

void GuiUserInterface::ShowHelp(std::string_view page) {
  if (!help_) {
    help_ = std::make_unique<HelpWindow>();
    // The first time beside the main window rather than over it. Closing
    // only hides it, so from then on it opens where the user left it.
    if (window_ && window_->isVisible()) PlaceBeside(help_.get(), window_);
  }
  help_->ShowPage(page);
}

void GuiUserInterface::CloseHelp() {
  if (help_) help_->close();
}

void GuiUserInterface::ShowDates(const std::string& text) {
  if (window_) window_->ShowDates(text);
}

}  // namespace vostrel::gui
