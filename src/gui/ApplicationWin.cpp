#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "gui/Application.h"
#include "shared/Paths.h"

namespace vostrel::gui {

// argv is in the ANSI code page here; Qt's list is the wide command line.
std::string ProcessArguments(int, char**) {
  QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  std::vector<std::string> texts;
  for (const QString& argument : arguments)
    texts.push_back(PathUtf8(std::filesystem::path(argument.toStdWString())));
  return JoinArguments(texts);
}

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
