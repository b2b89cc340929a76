// What each window asks of the window manager: which buttons its frame
// has, and where the window goes.
#include <QScreen>
#include <QWindow>
#include <functional>
#include <memory>

#include "GuiTest.h"
#include "Scripted.h"
#include "WindowRig.h"
#include "gui/FileDialog.h"
#include "gui/FilterDialog.h"
#include "gui/HelpWindow.h"
#include "gui/MessageBox.h"
#include "gui/Widgets.h"

namespace vostrel::gui::test {

namespace {

// The windows of a fixed size, each made over the rig's main window.
struct FixedWindow {
  const char* Name;
  std::function<std::unique_ptr<QWidget>(WindowRig&)> Make;
};

std::unique_ptr<QWidget> Box(WindowRig& rig, MessageButtons buttons) {
  return std::make_unique<MessageDialog>(rig.Window.get(),
                                         MakeMessage(MessageIcon::Warning, buttons, 1, {"Продолжить?"}));
}

const std::vector<FixedWindow>& FixedWindows() {
  static const std::vector<FixedWindow> windows = {
      {"main window", nullptr},
      {"filter dialog",
       [](WindowRig& rig) -> std::unique_ptr<QWidget> {
         return std::make_unique<FilterDialog>(
             rig.Window.get(), rig.Window->FilterFields,
             FilterDialogContext{rig.P->Settings, rig.P->Patterns, rig.P->Run.IgnoredFolder(), rig.Ui,
                                 rig.Os});
       }},
      {"message box, OK", [](WindowRig& rig) { return Box(rig, MessageButtons::Ok); }},
      {"message box, Yes No", [](WindowRig& rig) { return Box(rig, MessageButtons::YesNo); }},
      {"message box, Abort Retry Ignore",
       [](WindowRig& rig) { return Box(rig, MessageButtons::AbortRetryIgnore); }},
  };
  return windows;
}

}  // namespace

class WindowFramesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    MessageBox::SetScripted(true);
    FileDialog::SetScripted(true);
  }

  void fixedWindowsOfferNoMaximiseButton_data() {
    QTest::addColumn<int>("which");
    for (std::size_t i = 0; i < FixedWindows().size(); ++i)
      QTest::newRow(FixedWindows()[i].Name) << static_cast<int>(i);
  }
  void fixedWindowsOfferNoMaximiseButton() {
    QFETCH(int, which);
    WindowRig rig;
    const FixedWindow& kind = FixedWindows()[static_cast<std::size_t>(which)];
    std::unique_ptr<QWidget> made = kind.Make ? kind.Make(rig) : nullptr;
    QWidget* window = made ? made.get() : rig.Window.get();
    window->show();

    // What the window manager is asked for: a title bar with the buttons
    // named and no others, and no maximise button among them. Without the
    // first, some window managers give every button there is.
    const Qt::WindowFlags asked = window->windowHandle()->flags();
    QVERIFY(asked & Qt::CustomizeWindowHint);
    QVERIFY(asked & Qt::WindowTitleHint);
    QVERIFY(!(asked & Qt::WindowMaximizeButtonHint));
    QVERIFY(asked & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(window->minimumSize(), window->maximumSize());
  }

  void theHelpOpensBesideOrOverItsWindow_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QPoint>("placed");
    const QRect wide(0, 0, 1920, 1040);
    // The help's frame is 760 by 520 in every row, the gap 8 pixels.
    QTest::newRow("to the right") << wide << QRect(820, 300, 280, 360) << QPoint(1108, 300);
    QTest::newRow("to the left, no room on the right")
        << wide << QRect(1500, 300, 280, 360) << QPoint(732, 300);
    QTest::newRow("centred, no room on either side")
        << QRect(0, 0, 1366, 728) << QRect(543, 184, 280, 360) << QPoint(303, 104);
    QTest::newRow("beside, lifted to stay on the screen")
        << wide << QRect(100, 900, 280, 140) << QPoint(388, 520);
    QTest::newRow("on a second screen")
        << QRect(1920, 0, 1280, 1024) << QRect(2000, 100, 280, 360) << QPoint(2288, 100);
    QTest::newRow("larger than the screen: its top left corner on it")
        << QRect(0, 0, 240, 320) << QRect(0, 0, 280, 330) << QPoint(0, 0);
  }
  void theHelpOpensBesideOrOverItsWindow() {
    QFETCH(QRect, screen);
    QFETCH(QRect, owner);
    QFETCH(QPoint, placed);
    const QSize help(760, 520);
    QCOMPARE(BesideOrOver(owner, help, screen), QRect(placed, help));
  }

  void theHelpWindowOpensBesideTheMainWindowThenWhereTheUserLeftIt() {
    WindowRig rig;
    rig.Action("mnuInfoHelp")->trigger();
    HelpWindow* help = rig.Ui.Help();
    QVERIFY(help && help->isVisible());
    const QRect main = rig.Window->frameGeometry();
    const QRect shown = help->frameGeometry();
    const QRect room = rig.Window->screen()->availableGeometry();
    // Qt's minimal platform, on which the Windows build's tests run, has a
    // screen smaller than either window.
    if (room.contains(main) && room.width() >= shown.width() && room.height() >= shown.height()) {
      QVERIFY(room.contains(shown));
      const bool beside = !shown.intersects(main);
      const bool centred = (shown.center() - main.center()).manhattanLength() <= 2;
      QVERIFY2(beside || centred, qPrintable(QStringLiteral("main window %1,%2 %3x%4, help %5,%6 %7x%8")
                                                 .arg(main.x())
                                                 .arg(main.y())
                                                 .arg(main.width())
                                                 .arg(main.height())
                                                 .arg(shown.x())
                                                 .arg(shown.y())
                                                 .arg(shown.width())
                                                 .arg(shown.height())));
    }

    // Moved, closed and opened again, also by another command: it comes
    // back where it was left, wherever the main window is now.
    const QPoint left = room.topLeft() + QPoint(13, 17);
    help->move(left);
    help->close();
    QVERIFY(!help->isVisible());
    rig.Window->move(rig.Window->pos() + QPoint(5, 5));
    rig.Action("mnuInfoTips")->trigger();
    QCOMPARE(rig.Ui.Help(), help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->pos(), left);
    QCOMPARE(help->CurrentPage(), QStringLiteral("07.Tips.html"));
  }
};

VOSTREL_GUI_TEST(WindowFramesTest);

}  // namespace vostrel::gui::test

#include "WindowFramesTest.moc"
