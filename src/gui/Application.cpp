/*
 * Brings the program up and runs its event loop. RunProgram sets Qt's texts, the style, the name
 * and the icon, then lets InitProgram take the arguments; a refusal there ends with exit code 1
 * before a main window exists. The window is declared last, so it is destroyed before the Program
 * and the interface it refers to.
 */
#include "gui/Application.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "gui/GuiPlatform.h"
#include "gui/GuiUserInterface.h"
#include "gui/MainWindow.h"

namespace vostrel::gui {

namespace {

// Qt's own texts in Russian. Qt's translation leaves "OK" in Latin letters;
// Russian Windows, and the program's own boxes, write it in Cyrillic.
class QtTexts : public QTranslator {
 public:
  explicit QtTexts(QObject* parent) : QTranslator(parent) {}
  bool Load() {
    return qt_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QtTranslationsFolder());
  }
  // The base class has loaded nothing itself; without this answer Qt would take the translator for
  // empty and installTranslator would return false.
  bool isEmpty() const override { return qt_.isEmpty(); }
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    if (qstrcmp(source, "OK") == 0) return QStringLiteral("ОК");
    if (qstrcmp(source, "&OK") == 0) return QStringLiteral("&ОК");
    return qt_.translate(context, source, disambiguation, n);
  }

 private:
  QTranslator qt_;
};

}  // namespace

QTranslator* InstallTranslations(QCoreApplication& app) {
  auto* texts = new QtTexts(&app);
  if (texts->Load() && QCoreApplication::installTranslator(texts)) return texts;
  delete texts;
  return nullptr;
}

int RunProgram(QApplication& app, int argc, char** argv) {
  InstallTranslations(app);
  UseSystemStyle();
  QApplication::setApplicationName(QStringLiteral("Vostrel"));
  QApplication::setDesktopFileName(QStringLiteral("vostrel"));
  QIcon icon;
  for (int size : {32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/icons/vostrel-%1.png").arg(size));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("vostrel"), icon));

  GuiPlatform os;
  GuiUserInterface ui;
  Program program(ui, os);
  if (!InitProgram(program, ProcessArguments(argc, argv))) return 1;

  MainWindow window(program, ui);
  ui.Attach(&window);
  window.Load();
  window.show();
  // The zero timer lets Activate run once exec has started the loop and the window has been shown;
  // when it fails, the window is unloaded.
  QTimer::singleShot(0, &window, [&window] {
    if (!window.Activate()) {
      window.ForceUnload();
      return;
    }
    // The README's screenshot of the filter dialog, made by a script.
    if (qEnvironmentVariable("VOSTREL_SCREENSHOT") == QLatin1String("filter")) window.ShowFilter();
  });
  const int code = app.exec();
  // The window dies before ui does, so ui must let go of its pointer first.
  ui.Attach(nullptr);
  return code;
}

}  // namespace vostrel::gui
