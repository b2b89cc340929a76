#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "GuiTest.h"
#include "Scripted.h"
#include "filter/Filter.h"
#include "gui/FilterDialog.h"
#include "support/Fakes.h"

namespace vostrel::gui::test {

namespace fs = std::filesystem;
using vostrel::test::FakePlatform;
using vostrel::test::FakeUi;
using vostrel::test::TempDir;

// The dialog's surroundings: the settings and patterns it edits, scripted
// user and platform, and a key folder without an Ignored folder yet.
struct FilterDialogSetup {
  TempDir Dir;
  AppSettings Settings;
  FilterPatterns Patterns;
  FakeUi Ui;
  FakePlatform Os;
  FilterDialogFields Fields;
  fs::path Ignored = Dir / "Ignored";
  std::unique_ptr<FilterDialog> Dialog;
  // The menus shown, by object name, in order.
  QStringList MenusShown;
  // What the next menus pick: one list of item names per menu.
  QList<QStringList> Picks;

  // An answer or a pick left over stands for a box or a menu that never
  // came.
  ~FilterDialogSetup() {
    QStringList left;
    if (!Ui.Answers.empty())
      left << QStringLiteral("%1 scripted answer(s) no box took").arg(Ui.Answers.size());
    if (!Picks.isEmpty()) left << QStringLiteral("%1 scripted menu pick(s) no menu took").arg(Picks.size());
    FailOnMismatch(left.join(QStringLiteral("; ")), __FILE__, __LINE__);
  }

  FilterDialog& Open(const KeyFilter& filter, bool knowKeyFolder = true) {
    Settings.Filter = filter;
    Dialog = std::make_unique<FilterDialog>(
        nullptr, Fields,
        FilterDialogContext{Settings, Patterns, knowKeyFolder ? Ignored : fs::path(), Ui, Os});
    Dialog->SetMenuRunner([this](QMenu& menu, const QPoint&) {
      MenusShown << menu.objectName();
      const QStringList picks = Picks.isEmpty() ? QStringList() : Picks.takeFirst();
      for (const QString& name : picks) {
        QAction* item = menu.findChild<QAction*>(name);
        QVERIFY2(item, qPrintable(name));
        item->trigger();
      }
    });
    Dialog->show();
    return *Dialog;
  }

  template <typename T = QWidget>
  T* Find(const char* name) {
    T* found = Dialog->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
  QAction* Item(const char* name) { return Find<QAction>(name); }
  QLineEdit* Text() { return Find<QLineEdit>("txtFilterStr"); }
  bool OkEnabled() { return Find<QPushButton>("cmdOK")->isEnabled(); }

  // A click with the mouse on the box's square.
  void Click(const char* name) {
    QCheckBox* box = Box(name);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  }
  void Press(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
  // Clicks a category box (or ">") and picks the named items from the menu it opens.
  void Choose(const char* control, QStringList items) {
    Picks << items;
    if (QString::fromLatin1(control).startsWith(QLatin1String("cmd"))) {
      Press(control);
    } else {
      Click(control);
    }
  }
};

class FilterDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void opensShowingTheFilterInUse_data() {
    QTest::addColumn<bool>("forceAllowOK");
    QTest::newRow("OK as usual") << false;
    QTest::newRow("OK forced") << true;
  }
  void opensShowingTheFilterInUse() {
    QFETCH(bool, forceAllowOK);
    FilterDialogSetup s;
    s.Fields.ForceAllowOK = forceAllowOK;
    s.Fields.PressedOK = true;  // left over from an earlier showing
    FilterDialog& dialog = s.Open(PresetHome);

    QCOMPARE(dialog.objectName(), QStringLiteral("frmFilter"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки фильтра"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(s.Find<QPushButton>("cmdOK")->text(), QStringLiteral("&\u041E\u041A"));
    QVERIFY(!s.Fields.PressedOK);

    QVERIFY(!s.Box("chkFilterByProduct")->isChecked());
    QVERIFY(s.Box("chkFilterByState")->isChecked());
    QVERIFY(s.Box("chkFilterByLicType")->isChecked());
    QVERIFY(!s.Box("chkFilterByLicCount")->isChecked());
    QVERIFY(!s.Box("chkFilterInDirIgnored")->isChecked());
    QVERIFY(s.Box("chkFilterInDirIgnored")->isEnabled());
    QVERIFY(!s.Box("chkFilterHasStr")->isChecked());
    QVERIFY(s.Box("chkFilterHasNotStr")->isChecked());
    QCOMPARE(s.Text()->text(), QStringLiteral("KAV[678][_!] KIS[678][_!]"));
    QVERIFY(s.Text()->isEnabled());
    QCOMPARE(s.Text()->maxLength(), 128);
    QCOMPARE(s.OkEnabled(), forceAllowOK);

    QVERIFY(s.Item("mnuFBSBlacklisted")->isChecked());
    QVERIFY(!s.Item("mnuFBSWorked")->isChecked());
    QVERIFY(s.Item("mnuFBSElapsing")->isVisible());
    QVERIFY(s.Item("mnuFBLTOEM")->isChecked());
    QVERIFY(!s.Item("mnuFBLTCommercial")->isChecked());
    QCOMPARE(s.Item("mnuFBLC1")->text(), QStringLiteral("1 лицензия"));
    QCOMPARE(s.Item("mnuFBLC6")->text(), QStringLiteral("Менее 1000 лицензий"));
    QCOMPARE(s.Box("chkFilterByState")->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(s.Find<QPushButton>("cmdCancel")->cursor().shape(), Qt::PointingHandCursor);
  }

  void withoutAKeyFolderTheIgnoredBoxIsOff() {
    FilterDialogSetup s;
    s.Open({.InDirIgnored = true, .Str = ""}, false);
    QVERIFY(!s.Box("chkFilterInDirIgnored")->isChecked());
    QVERIFY(!s.Box("chkFilterInDirIgnored")->isEnabled());
    s.Item("mnuFIDIgnoredOpen")->trigger();
    QVERIFY(s.Os.Opened.empty());
    QVERIFY(!fs::exists(s.Ignored));
  }

  void categoryBoxesShowTheirMenusNotTheClick() {
    FilterDialogSetup s;
    s.Open(PresetHome);
    // Picking nothing leaves each box as it was, ticked or not.
    s.Choose("chkFilterByState", {});
    s.Choose("chkFilterByProduct", {});
    QCOMPARE(s.MenusShown, QStringList({"mnuFilterByState", "mnuFilterByProduct"}));
    QVERIFY(s.Box("chkFilterByState")->isChecked());
    QVERIFY(!s.Box("chkFilterByProduct")->isChecked());
    QVERIFY(!s.OkEnabled());

    // The box follows its menu.
    s.Choose("chkFilterByState", {"mnuFBSNothing"});
    QVERIFY(!s.Box("chkFilterByState")->isChecked());
    s.Choose("chkFilterByLicCount", {"mnuFBLC4"});
    QVERIFY(s.Box("chkFilterByLicCount")->isChecked());
    QVERIFY(s.OkEnabled());
    s.Choose("chkFilterByLicCount", {"mnuFBLC4"});
    QVERIFY(!s.Box("chkFilterByLicCount")->isChecked());
  }

  void okStoresTheFilterAndCompilesItsPatterns() {
    FilterDialogSetup s;
    s.Open(EmptyFilter);
    QVERIFY(!s.Text()->isEnabled());
    s.Choose("chkFilterByState", {"mnuFBSBlacklisted"});
    s.Choose("chkFilterByLicCount", {"mnuFBLC5"});
    s.Text()->setText(QStringLiteral("  nfr_*   beta "));
    s.Click("chkFilterHasStr");
    QVERIFY(s.Text()->isEnabled());
    QCOMPARE(s.Dialog->focusWidget(), s.Text());
    QCOMPARE(s.Text()->selectedText(), s.Text()->text());
    s.Fields.ForceAllowOK = true;

    s.Press("cmdOK");
    QVERIFY(s.Ui.Messages.empty());
    QVERIFY(!s.Dialog->isVisible());
    QCOMPARE(s.Dialog->result(), int(QDialog::Accepted));
    QVERIFY(s.Fields.PressedOK);
    QVERIFY(!s.Fields.ForceAllowOK);
    const KeyFilter& f = s.Settings.Filter;
    QCOMPARE(f.ByState, 4);
    QCOMPARE(f.ByLicCount, 500);
    QVERIFY(f.HasStr);
    QVERIFY(!f.HasNotStr);
    QCOMPARE(QString::fromStdString(f.Str), QStringLiteral("nfr_* beta"));
    QVERIFY(s.Patterns.MatchFilterPatterns("NFR_KAV7.key"));
    // The licence-type prefix of beta keys begins with a Cyrillic letter.
    QVERIFY(s.Patterns.MatchFilterPatterns("\u0412ETA_KAV7.key"));
  }

  void cancelChangesNothing() {
    FilterDialogSetup s;
    s.Patterns.CompileFilterPatterns("KEEP");
    s.Fields.ForceAllowOK = true;
    s.Open(PresetHome);
    s.Choose("chkFilterByProduct", {"mnuFBPCorp"});
    s.Choose("cmdFilterStr", {"mnuFilterStrSub2"});
    s.Text()->setText(QStringLiteral("other"));

    s.Press("cmdCancel");
    QVERIFY(!s.Dialog->isVisible());
    QVERIFY(FiltersEqual(s.Settings.Filter, PresetHome, true));
    QCOMPARE(s.Patterns.Patterns().size(), std::size_t{1});
    QVERIFY(s.Patterns.MatchFilterPatterns("KEEP"));
    QVERIFY(!s.Fields.PressedOK);
    QVERIFY(!s.Fields.ForceAllowOK);
  }

  void theArrowMenuOffersPresetsPatternsAndHelp() {
    FilterDialogSetup s;
    s.Open(PresetHome);
    QMap<QString, bool> marks;
    auto markedItems = [&] {
      for (const char* name : {"mnuFilterHome", "mnuFilterWKS", "mnuFilterMagazine", "mnuFilterClean",
                               "mnuFilterStrSub0", "mnuFilterStrSub1", "mnuFilterStrSub2"}) {
        if (s.Item(name)->isChecked()) marks[QString::fromLatin1(name)] = true;
      }
    };
    s.Choose("cmdFilterStr", {});
    markedItems();
    QCOMPARE(marks.keys(), QStringList({"mnuFilterHome", "mnuFilterStrSub0"}));

    s.Choose("cmdFilterStr", {"mnuFilterWKS"});
    QCOMPARE(s.Text()->text(), QStringLiteral("KAV#WKS[_!] KAV#FS[_!]"));
    QVERIFY(s.OkEnabled());

    // The empty filter keeps the typed patterns, without effect.
    s.Choose("cmdFilterStr", {"mnuFilterClean"});
    QCOMPARE(s.Text()->text(), QStringLiteral("KAV#WKS[_!] KAV#FS[_!]"));
    QVERIFY(!s.Box("chkFilterByState")->isChecked());
    QVERIFY(!s.Box("chkFilterHasNotStr")->isChecked());
    QVERIFY(!s.Text()->isEnabled());
    QCOMPARE(s.Text()->palette().color(QPalette::Base),
             QApplication::palette(s.Text()).color(QPalette::Button));
    marks.clear();
    s.Choose("cmdFilterStr", {});
    markedItems();
    QCOMPARE(marks.keys(), QStringList({"mnuFilterClean", "mnuFilterStrSub1"}));

    // A sample pattern: the serial one clears every other criterion.
    s.Choose("cmdFilterStr", {"mnuFilterHome"});
    s.Choose("cmdFilterStr", {"mnuFilterStrSub2"});
    QCOMPARE(s.Text()->text(), QStringLiteral("####-###"));
    QVERIFY(s.Text()->isEnabled());
    QCOMPARE(s.Text()->palette().color(QPalette::Base),
             QApplication::palette(s.Text()).color(QPalette::Base));
    QCOMPARE(s.Dialog->focusWidget(), s.Text());
    QCOMPARE(s.Text()->cursorPosition(), 8);
    QVERIFY(s.Box("chkFilterHasNotStr")->isChecked());
    QVERIFY(!s.Box("chkFilterByState")->isChecked());
    QVERIFY(!s.Box("chkFilterByLicType")->isChecked());

    s.Choose("cmdFilterStr", {"mnuFilterHelp", "mnuFilterShortNames"});
    QCOMPARE(s.Ui.HelpShown, (std::vector<std::string>{"06.Filters.html", "05.ShortNames.html"}));
    QCOMPARE(s.MenusShown, QStringList(7, QStringLiteral("mnuFilter")));
  }

  void okWarnsBeforeIgnoringEveryKey() {
    FilterDialogSetup s;
    s.Settings.SelectElapsing = false;
    s.Open(EmptyFilter);
    QVERIFY(!s.Item("mnuFBSElapsing")->isVisible());
    s.Choose("chkFilterByState", {"mnuFBSAll"});
    QVERIFY(s.Box("chkFilterByState")->isChecked());

    s.Ui.Answers.push_back(MessageAnswer::No);
    s.Press("cmdOK");
    QVERIFY(s.Dialog->isVisible());
    QVERIFY(!s.Fields.PressedOK);
    QVERIFY(FiltersEqual(s.Settings.Filter, EmptyFilter, true));
    VERIFY_MESSAGES(s.Ui.Messages,
                    {MakeMessage(MessageIcon::Warning, MessageButtons::YesNo, 2,
                                 {"Под указанный фильтр заведомо", "подпадает любой поддерживаемый ключ.", "",
                                  "Применить настройки фильтра?"})});

    s.Ui.Answers.push_back(MessageAnswer::Yes);
    s.Press("cmdOK");
    QVERIFY(!s.Dialog->isVisible());
    QVERIFY(s.Fields.PressedOK);
    // Every state the user can see; the hidden elapsing one stays unset.
    QCOMPARE(s.Settings.Filter.ByState, 29);
  }

  void ignoredBoxOffersToCreateTheFolder_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
  }
  void ignoredBoxOffersToCreateTheFolder() {
    QFETCH(bool, yes);
    FilterDialogSetup s;
    s.Open(EmptyFilter);
    s.Ui.Answers.push_back(yes ? MessageAnswer::Yes : MessageAnswer::No);
    s.Click("chkFilterInDirIgnored");
    VERIFY_MESSAGES(s.Ui.Messages,
                    {MakeMessage(MessageIcon::Question, MessageButtons::YesNo, 1,
                                 {"Подпапка Ignored не существует.", "Создать и открыть ее?"})});
    QCOMPARE(s.Box("chkFilterInDirIgnored")->isChecked(), yes);
    QCOMPARE(fs::is_directory(s.Ignored), yes);
    QCOMPARE(s.Os.Opened, yes ? std::vector<fs::path>{s.Ignored} : std::vector<fs::path>{});
    QCOMPARE(s.OkEnabled(), yes);
  }

  void ignoredBoxRightClickOpensTheFolder() {
    FilterDialogSetup s;
    s.Open(EmptyFilter);
    s.Picks << QStringList{"mnuFIDIgnoredOpen"};
    QCheckBox* box = s.Box("chkFilterInDirIgnored");
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(4, box->height() / 2));
    QCOMPARE(s.MenusShown, QStringList({"mnuFIDIgnored"}));
    QVERIFY(!box->isChecked());
    QVERIFY(fs::is_directory(s.Ignored));
    QCOMPARE(s.Os.Opened, std::vector<fs::path>{s.Ignored});
  }

  void enterPressesTheFocusedButtonElseOK_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("result");  // -1: the dialog stays open
    QTest::newRow("a check box") << QStringLiteral("chkFilterByState") << int(QDialog::Accepted);
    QTest::newRow("the pattern") << QStringLiteral("txtFilterStr") << int(QDialog::Accepted);
    QTest::newRow("OK") << QStringLiteral("cmdOK") << int(QDialog::Accepted);
    QTest::newRow("Cancel") << QStringLiteral("cmdCancel") << int(QDialog::Rejected);
    QTest::newRow(">") << QStringLiteral("cmdFilterStr") << -1;
  }
  void enterPressesTheFocusedButtonElseOK() {
    QFETCH(QString, focus);
    QFETCH(int, result);
    FilterDialogSetup s;
    s.Fields.ForceAllowOK = true;
    FilterDialog& dialog = s.Open(PresetHome);
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget* focused = s.Find(focus.toLatin1().constData());
    focused->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), focused);

    // The button Enter presses looks so, and no other.
    auto* ok = s.Find<QPushButton>("cmdOK");
    auto* cancel = s.Find<QPushButton>("cmdCancel");
    auto* arrow = s.Find<QPushButton>("cmdFilterStr");
    for (QPushButton* button : {ok, cancel, arrow}) {
      const bool pressed = button == focused || (button == ok && !qobject_cast<QPushButton*>(focused));
      QVERIFY2(LookOf(button) == (ButtonLook{pressed, button == focused}), qPrintable(button->objectName()));
    }

    QTest::keyClick(focused, Qt::Key_Return);
    if (result < 0) {
      QCOMPARE(s.MenusShown, QStringList{QStringLiteral("mnuFilter")});
      QVERIFY(dialog.isVisible());
      return;
    }
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    QCOMPARE(s.Fields.PressedOK, result == QDialog::Accepted);
  }

  void showsModallyAndForgetsTheForcedOK() {
    AppSettings settings;
    FilterPatterns patterns;
    FakeUi ui;
    FakePlatform os;
    FilterDialogFields fields{.ForceAllowOK = true, .PressedOK = true};
    QWidget owner;
    owner.show();
    // What the modal dialog showed, checked once it has closed: a failed
    // check inside would leave the dialog open and the test waiting.
    QString name;
    QWidget* parent = nullptr;
    bool okWasEnabled = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      name = dialog->objectName();
      parent = dialog->parentWidget();
      okWasEnabled = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ShowFilterDialog(&owner, fields, {settings, patterns, fs::path(), ui, os});
    QCOMPARE(name, QStringLiteral("frmFilter"));
    QCOMPARE(parent, &owner);
    QVERIFY(okWasEnabled);
    QVERIFY(!fields.ForceAllowOK);
    QVERIFY(!fields.PressedOK);
    QVERIFY(FiltersEqual(settings.Filter, PresetHome, true));
  }

  void opensCentredOverItsOwner() {
    AppSettings settings;
    FilterPatterns patterns;
    FakeUi ui;
    FakePlatform os;
    FilterDialogFields fields;
    QWidget owner;
    owner.setGeometry(100, 100, 600, 460);
    owner.show();
    const QRect screen = owner.screen()->availableGeometry();
    // Qt's minimal platform, on which the Windows build's tests run, has a
    // screen of 240 by 320 pixels: the owner does not fit, and a dialog kept
    // on the screen cannot be centred over it.
    if (!screen.contains(owner.frameGeometry()))
      QSKIP("the test platform's screen is too small to hold the owner and its dialog");
    QPoint offCentre(1000, 1000);
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      offCentre = dialog->frameGeometry().center() - owner.frameGeometry().center();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ShowFilterDialog(&owner, fields, {settings, patterns, fs::path(), ui, os});
    QVERIFY2(offCentre.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

    // Over an owner pushed past the screen's left edge it stays whole on
    // the screen.
    owner.move(screen.left() - 500, screen.top());
    QRect shown;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      shown = dialog->frameGeometry();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ShowFilterDialog(&owner, fields, {settings, patterns, fs::path(), ui, os});
    QVERIFY(screen.contains(shown));
  }
};

VOSTREL_GUI_TEST(FilterDialogTest);

}  // namespace vostrel::gui::test

#include "FilterDialogTest.moc"
