#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "gui/Application.h"

namespace vostrel::gui {

// Built into the program from Debian's translations of the same Qt: no
// Windows has Qt's translations installed, and Qt's own buttons must read
// "Да" and "Отмена" on an English Windows too.
QString QtTranslationsFolder() { return QStringLiteral(":/qt-translations"); }

// The style of Windows' own controls (themed buttons, check boxes, group
// frames). Qt picks it by itself only when its platform says so; asking
// keeps it under any platform, and a missing style plugin leaves Qt's own.
void UseSystemStyle() {
  if (QStyle* style = QStyleFactory::create(QStringLiteral("windowsvista"))) QApplication::setStyle(style);
}

}  // namespace vostrel::gui
