#pragma once
// The platform of the desktop program: the engine's standard services plus
// what the desktop offers (opening folders, documents and links, the
// clipboard, the date and time settings).
#include <QStringList>

#include "shared/Platform.h"

namespace vostrel::gui {

class GuiPlatform : public SystemPlatform {
 public:
  GuiPlatform();
  void ShellOpen(const std::filesystem::path& target) override;
  void OpenLink(const std::string& url) override;
  void SetClipboardText(const std::string& text) override;
  bool OpenDateSettings() override;
};

// The desktop's date and time settings tool that is installed, as a
// program and its arguments; empty when none is. Started directly, never
// through a shell.
QStringList DateSettingsCommand();

}  // namespace vostrel::gui
