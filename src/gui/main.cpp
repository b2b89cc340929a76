// vostrel: the desktop program.
#include <QApplication>

#include "gui/Application.h"

int main(int argc, char** argv) {
  // QApplication takes its own options out of argc and argv.
  QApplication app(argc, argv);
  return vostrel::gui::RunProgram(app, argc, argv);
}
