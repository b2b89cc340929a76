#pragma once
// The program's life from the entry point: start-up before any window, the
// main window, and its end.
class QApplication;

namespace vostrel::gui {

// Loads Qt's Russian texts for its own dialogs where they are installed.
void InstallTranslations(QApplication& app);

// Start-up, the main window and its message loop; the program's exit code.
int RunProgram(QApplication& app);

}  // namespace vostrel::gui
