#pragma once
// The program's life from the entry point: start-up before any window, the
// main window, and its end.
#include <QString>
#include <string>

class QApplication;
class QCoreApplication;
class QTranslator;

namespace vostrel::gui {

// Qt's Russian texts for its own buttons, menus and dialogs ("Да", "Нет",
// "ОК", "Отмена"); null when there are none to load.
QTranslator* InstallTranslations(QCoreApplication& app);

// The folder Qt's translations are read from: Linux has them installed
// with Qt (Debian's translations package), Windows has them inside the
// program.
QString QtTranslationsFolder();

// The look of the system's own programs, where Qt has to be told.
void UseSystemStyle();

// The program's arguments (argv without the program, as QApplication left
// it: without Qt's own options) as the one text the command line parser
// reads, exactly as the system gave them, so that a folder named there is
// the folder itself: on Linux argv's bytes (Qt's decoded list turns a name
// that is no UTF-8 into U+FFFD), on Windows Qt's list, taken from the wide
// command line, with a lone surrogate kept (see PathUtf8).
std::string ProcessArguments(int argc, char** argv);

// Start-up, the main window and its message loop; the program's exit code.
int RunProgram(QApplication& app, int argc, char** argv);

}  // namespace vostrel::gui
