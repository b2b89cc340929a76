#pragma once
// The program's life from the entry point: start-up before any window, the
// main window, and its end.
#include <string>

class QApplication;

namespace vostrel::gui {

// Loads Qt's Russian texts for its own dialogs where they are installed.
void InstallTranslations(QApplication& app);

// The process arguments (without the program) as the one text the
// command line parser reads.
std::string ProcessArguments();

// Start-up, the main window and its message loop; the program's exit code.
int RunProgram(QApplication& app);

}  // namespace vostrel::gui
