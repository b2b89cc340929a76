#include "gui/GuiPlatform.h"

namespace vostrel::gui {

// The control panel's date and time page; rundll32 is part of every
// Windows, so the command is always there.
QStringList DateSettingsCommand() {
  return {QStringLiteral("rundll32.exe"), QStringLiteral("shell32.dll,Control_RunDLL"),
          QStringLiteral("timedate.cpl")};
}

}  // namespace vostrel::gui
