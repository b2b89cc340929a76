// The main window driven as a user would: by its controls' names, with
// message boxes and pickers answered from scripts.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <fstream>

#include "GuiTest.h"
#include "Scripted.h"
#include "WindowRig.h"
#include "app/DateCheck.h"
#include "app/MainWindowModel.h"
#include "gui/FileDialog.h"
#include "gui/HelpWindow.h"
#include "gui/MessageBox.h"
#include "gui/QtPaths.h"
#include "shared/Paths.h"
#include "support/KeyBuilder.h"

namespace vostrel::gui::test {

namespace fs = std::filesystem;
using vostrel::test::WriteKey;
using vostrel::test::Ymd;

namespace {

// Runs f once the next scan is under way: at a yield after its first file
// (the counts of an earlier scan stay until the next one starts counting).
void WhileScanning(const WindowRig& rig, std::function<void()> f) {
  auto* poll = new QTimer(rig.Window.get());
  const std::int32_t before = rig.P->Run.FilesSeen;
  QObject::connect(poll, &QTimer::timeout, [poll, &rig, before, f = std::move(f)] {
    const std::int32_t seen = rig.P->Run.FilesSeen;
    if (rig.State() != GuiState::GuiSearching || seen == 0 || seen == before) return;
    poll->deleteLater();
    poll->stop();
    f();
  });
  poll->start(0);
}

std::unique_ptr<QMimeData> DraggedFiles(const std::vector<fs::path>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const fs::path& p : paths) urls << QUrl::fromLocalFile(ToQString(p));
  data->setUrls(urls);
  return data;
}

// A drag over a control and, when it is accepted, the drop; answers whether
// the drop was accepted.
bool DragAndDrop(QWidget* target, const std::vector<fs::path>& paths) {
  std::unique_ptr<QMimeData> data = DraggedFiles(paths);
  const QPoint at(2, 2);
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

// Works the next modal dialog once it is up, whenever that is: a screen
// reader's press clicks a moment after it was asked for. Checks belong
// after the dialog has closed: a failed check inside would leave it open.
void WithModalDialog(const WindowRig& rig, std::function<void(QWidget* dialog)> act) {
  auto* poll = new QTimer(rig.Window.get());
  QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    poll->stop();
    poll->deleteLater();
    act(dialog);
  });
  poll->start(0);
}

bool OkEnabled(QWidget* dialog) {
  return dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled();
}

void Press(QWidget* dialog, const char* button) {
  dialog->findChild<QPushButton*>(QLatin1String(button))->click();
}

// A key known by its serial's last eight digits, expiring on that day.
vostrel::test::KeyFields SerialKey(std::uint32_t serial, vostrel::test::KeyDate expires) {
  vostrel::test::KeyFields k;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08X", serial);
  k.Serial = std::string("0000-000000-") + digits;
  k.ExpiresOn = expires;
  return k;
}

// Every file below the folder, by its path from there with "/" between the
// parts, in order.
QStringList FilesBelow(const fs::path& folder) {
  QStringList files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files
          << ToQString(entry.path().lexically_relative(folder)).replace(QLatin1Char('\\'), QLatin1Char('/'));
  }
  files.sort();
  return files;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    MessageBox::SetScripted(true);
    FileDialog::SetScripted(true);
  }

  void startsLoadingThenScansTheKeysBesideTheProgram() {
    WindowRig rig(RigOptions().Keys(3).WithoutActivation());
    QCOMPARE(rig.Find<QLabel>("lblKeysCount")->text(), QStringLiteral("Загружаюсь..."));
    QVERIFY(!rig.Action("mnuMainOpenKey")->isEnabled());
    QVERIFY(!rig.Find<QPushButton>("cmdStart")->isEnabled());
    QVERIFY(!rig.Find<QCheckBox>("chkUseFilter")->isEnabled());
    QVERIFY(rig.Find<QLabel>("lblDates")->text().contains(QStringLiteral("???")));
    QVERIFY(rig.Action("mnuMainInfo")->isEnabled());

    QVERIFY(rig.Window->Activate());
    QCOMPARE(rig.State(), GuiState::GuiReady);
    QCOMPARE(rig.Find<QLabel>("lblKeysCount")->text(), QStringLiteral("Найдено ключей: 3"));
    auto* start = rig.Find<QPushButton>("cmdStart");
    QCOMPARE(start->text(), QStringLiteral("Шаг 2. &Обработать ключи"));
    QVERIFY(start->font().bold() && start->isEnabled() && start->toolTip().isEmpty());
    QVERIFY(rig.Action("mnuMainOpenKey")->isEnabled());
    QVERIFY(!rig.Find<QLabel>("lblDates")->text().contains(QStringLiteral("???")));
    QVERIFY(TakeMessages().isEmpty());
    QCOMPARE(rig.Window->windowTitle(), QStringLiteral("Vostrel"));
  }

  void withoutKeysItWaitsForAFolderWithoutAWord() {
    WindowRig rig;
    QCOMPARE(rig.State(), GuiState::GuiNoKeys);
    QCOMPARE(rig.Find<QLabel>("lblKeysCount")->text(), QStringLiteral("Ключи не найдены"));
    auto* start = rig.Find<QPushButton>("cmdStart");
    QCOMPARE(start->text(), QStringLiteral("Шаг 1. &Выбрать папку"));
    QCOMPARE(start->toolTip(), QStringLiteral("Перетащите сюда папку с ключами"));
    QVERIFY(TakeMessages().isEmpty());

    // The start button picks a folder, in the remembered folder.
    const fs::path folder = rig.MakeKeyFolder("chosen", 2);
    FileDialog::SetNextPath(folder);
    start->click();
    const std::vector<PickRequest> asked = FileDialog::TakeRequests();
    QCOMPARE(asked.size(), size_t{1});
    QCOMPARE(asked[0].Mode, PickMode::Folder);
    QCOMPARE(asked[0].StartFolder, rig.Dir.path() / "prog");
    QCOMPARE(rig.State(), GuiState::GuiReady);
    QCOMPARE(rig.P->Run.KeyFolder(), folder);
    QVERIFY(rig.P->Startup.StartKeyFolder.empty());
  }

  void aFolderGivenOnTheCommandLineIsScannedAtStart() {
    vostrel::test::TempDir elsewhere;
    const fs::path folder = elsewhere.path() / PathFromUtf8("Папка с ключами");
    fs::create_directories(folder);
    vostrel::test::WriteKey(folder / "a.key", vostrel::test::TypicalKey(1));
    WindowRig rig(RigOptions().Arguments("-targetdir=\"" + PathUtf8(folder) + "\""));
    QCOMPARE(rig.State(), GuiState::GuiReady);
    QCOMPARE(rig.P->Run.KeyFolder(), folder);
    QVERIFY(rig.P->Startup.StartFolderGiven);
  }

  void aScanGoesOnAfterNoAndStopsAfterYes() {
    WindowRig rig;
    const fs::path folder = rig.MakeKeyFolder("many", 30);
    auto* start = rig.Find<QPushButton>("cmdStart");

    bool sawSearching = false;
    WhileScanning(rig, [&] {
      sawSearching = rig.State() == GuiState::GuiSearching && !start->font().bold() &&
                     start->text() == QStringLiteral("&Прервать поиск ключей") &&
                     !rig.Action("mnuMainOpenKey")->isEnabled() && rig.Action("mnuMainInfo")->isEnabled();
      MessageBox::SetNextAnswer(MessageAnswer::No);
      start->click();
    });
    FileDialog::SetNextPath(folder);
    rig.Action("mnuMainSetTargetDir")->trigger();
    QVERIFY(sawSearching);
    QCOMPARE(TakeMessages(), QStringList{QStringLiteral("Вы действительно хотите прервать поиск ключей?")});
    QCOMPARE(rig.State(), GuiState::GuiReady);
    QCOMPARE(rig.P->Run.KeysFound, 30);

    WhileScanning(rig, [&] {
      MessageBox::SetNextAnswer(MessageAnswer::Yes);
      start->click();
    });
    FileDialog::SetNextPath(folder);
    rig.Action("mnuMainSetTargetDir")->trigger();
    TakeMessages();
    QCOMPARE(rig.State(), GuiState::GuiNoKeys);
  }

  void aRunGoesThroughItsPassesToTheSummaryAndEnds() {
    // One key of each state, a copy of one of them under another name and a
    // file that is no key, against a list that blocks one serial.
    const std::int32_t blocked = 0x0BADBAD0;
    WindowRig rig(RigOptions().BlackList(Ymd(2008, 11, 5), {blocked}).WithoutActivation());
    const fs::path keys = rig.Folder("prog/Keys");
    const fs::path working = WriteKey(keys / "working.key", SerialKey(0x101, {2010, 6, 1}));
    WriteKey(keys / "elapsing.key", SerialKey(0x102, {2009, 1, 15}));
    WriteKey(keys / "expired.key", SerialKey(0x103, {2008, 6, 1}));
    WriteKey(keys / "blocked.key", SerialKey(static_cast<std::uint32_t>(blocked), {2010, 6, 1}));
    fs::create_directories(keys / "old");
    fs::copy_file(working, keys / "old" / "copy of working.key");
    std::ofstream(keys / "notes.txt") << "no key";
    QVERIFY(rig.Window->Activate());
    QCOMPARE(rig.P->Run.KeysFound, 5);

    auto* start = rig.Find<QPushButton>("cmdStart");
    QStringList captions;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] { captions << start->text(); });
    watch.start(0);
    MessageBox::SetNextAnswer(MessageAnswer::Yes);  // open the sorted folder
    start->click();
    watch.stop();

    VERIFY_MESSAGES(
        MessageBox::TakeShown(),
        {MakeMessage(MessageIcon::Information, MessageButtons::YesNo, 1,
                     {"Обработка завершена.", "", "Просмотрено файлов:\t5", "Уникальных ключей:\t4", "",
                      "в том числе", "Рабочих:\t\t\t2 (1/1)", "Заблокированных:\t1", "Истекших:\t\t1", "",
                      "Открыть папку с ключами в окне проводника?"})});
    QVERIFY(!rig.Window->isVisible());  // the summary closes the window
    QCOMPARE(start->text(), QStringLiteral("Обработка завершена"));
    QVERIFY(captions.filter(QStringLiteral("Читаю ключи: ")).size() > 0);
    QVERIFY(captions.filter(QStringLiteral("Копирую ключи: ")).size() > 0);

    // Each key once, in the folder of its state (whose names hide a Latin
    // letter each, as the run writes them), beside the run's read-me; the
    // key folder itself keeps what it had.
    const QString sorted = QStringLiteral("!Отсортировано 2008-11-05/");
    const QString product = QStringLiteral("/Kaspersky Internet Security 7/");
    QCOMPARE(
        FilesBelow(keys),
        QStringList(
            {sorted + QStringLiteral("Pабочие") + product + "KIS7_2010-06-03=365_00000101.key",
             sorted + "ReadMe.txt",
             sorted + QStringLiteral("Зaканчивающиеся") + product + "KIS7_2009-01-17_00000102.key",
             sorted + QStringLiteral("Заблокированные") + product + "KIS7_2010-06-03=365_0BADBAD0.key",
             sorted + QStringLiteral("Истекшие") + product + "KIS7_2008-06-03_00000103.key", "blocked.key",
             "elapsing.key", "expired.key", "notes.txt", "old/copy of working.key", "working.key"}));
    QCOMPARE(rig.Os.Opened, std::vector<fs::path>{keys / ToPath(sorted.chopped(1))});
  }

  void closingWhileBusyAsksAndIdleClosesAtOnce() {
    WindowRig rig;
    const fs::path folder = rig.MakeKeyFolder("keys", 20);
    WhileScanning(rig, [&] {
      MessageBox::SetNextAnswer(MessageAnswer::No);
      rig.Window->close();
    });
    FileDialog::SetNextPath(folder);
    rig.Action("mnuMainSetTargetDir")->trigger();
    QCOMPARE(TakeMessages(), QStringList{QStringLiteral("Программа занята.\r\nПрервать ее работу?")});
    QVERIFY(rig.Window->isVisible());
    QCOMPARE(rig.State(), GuiState::GuiReady);

    // Esc in the ready state closes without a question.
    QTest::keyClick(rig.Window.get(), Qt::Key_Escape);
    QVERIFY(TakeMessages().isEmpty());
    QVERIFY(!rig.Window->isVisible());
    QVERIFY(rig.P->Progress.MainWindowClosing && rig.P->Progress.StopRequested);
  }

  void closingDuringAScanStopsIt() {
    WindowRig rig;
    const fs::path folder = rig.MakeKeyFolder("keys", 20);
    WhileScanning(rig, [&] {
      MessageBox::SetNextAnswer(MessageAnswer::Yes);
      rig.Window->close();
    });
    FileDialog::SetNextPath(folder);
    rig.Action("mnuMainSetTargetDir")->trigger();
    QVERIFY(!rig.Window->isVisible());
    QVERIFY(rig.P->Run.KeysFound < 20);
    // Nothing is drawn any more once the window is going away.
    QCOMPARE(rig.State(), GuiState::GuiSearching);
  }

  void closingDuringARunStopsItBeforeTheSummary() {
    WindowRig rig(RigOptions().Keys(20));
    auto* poll = new QTimer(rig.Window.get());
    connect(poll, &QTimer::timeout, [&] {
      if (rig.State() != GuiState::GuiReading) return;
      poll->stop();
      MessageBox::SetNextAnswer(MessageAnswer::Yes);
      rig.Window->close();
    });
    poll->start(0);
    rig.Find<QPushButton>("cmdStart")->click();
    QCOMPARE(TakeMessages(), QStringList{QStringLiteral("Программа занята.\r\nПрервать ее работу?")});
    QVERIFY(!rig.Window->isVisible());
    QCOMPARE(rig.State(), GuiState::GuiReading);  // no further pass started
  }

  void defaultOptionsAndTheExtendedBox() {
    WindowRig rig;
    auto* elapsing = rig.Find<QCheckBox>("chkSelectElapsing");
    auto* range = rig.Find<QComboBox>("cmbElapsingRange");
    auto* extended = rig.Find<QCheckBox>("chkExtended");
    QVERIFY(elapsing->isChecked());
    QCOMPARE(range->currentText(), QStringLiteral("100 дней"));
    QVERIFY(!rig.Find<QCheckBox>("chkUseFilter")->isChecked());
    QVERIFY(!rig.Find<QPushButton>("cmdUseFilter")->isEnabled());
    QVERIFY(rig.Action("mnuSettingsExtraSorting")->isChecked() &&
            rig.Action("mnuSettingsFixDate")->isChecked());
    QCOMPARE(extended->checkState(), Qt::PartiallyChecked);

    rig.Action("mnuSettingsSimpleNames")->trigger();
    QVERIFY(!rig.Action("mnuSettingsFixDate")->isEnabled());
    QCOMPARE(extended->checkState(), Qt::PartiallyChecked);  // 2 of 3
    rig.Action("mnuSettingsLowCase")->trigger();
    QCOMPARE(extended->checkState(), Qt::Checked);  // 3 of 3
    QVERIFY(rig.P->Settings.SimpleNames && rig.P->Settings.LowCase);
    for (const char* item : {"mnuSettingsExtraSorting", "mnuSettingsSimpleNames", "mnuSettingsLowCase"})
      rig.Action(item)->trigger();
    rig.Action("mnuSettingsFixDate")->trigger();
    QCOMPARE(extended->checkState(), Qt::Unchecked);

    range->setCurrentIndex(range->findText(QStringLiteral("30 дней")));
    emit range->activated(range->currentIndex());
    QCOMPARE(rig.P->Settings.ElapsingRange, std::int16_t{30});
    elapsing->click();
    QVERIFY(!rig.P->Settings.SelectElapsing && !range->isEnabled());
  }

  void theFilterIsInUseOnlyAfterOKWithACriterion() {
    WindowRig rig;
    auto* box = rig.Find<QCheckBox>("chkUseFilter");
    auto* button = rig.Find<QPushButton>("cmdUseFilter");
    QString name;
    bool okAtOnce = false;

    // The start-up filter has criteria: the box's dialog may be accepted
    // unchanged. Cancel leaves the filter off.
    WithModalDialog(rig, [&](QWidget* dialog) {
      name = dialog->objectName();
      okAtOnce = OkEnabled(dialog);
      Press(dialog, "cmdCancel");
    });
    box->click();
    QCOMPARE(name, QStringLiteral("frmFilter"));
    QVERIFY(okAtOnce);
    QVERIFY(!box->isChecked() && !rig.P->Settings.UseFilter && !button->isEnabled());

    WithModalDialog(rig, [&](QWidget* dialog) { Press(dialog, "cmdOK"); });
    box->click();
    QVERIFY(box->isChecked() && rig.P->Settings.UseFilter && button->isEnabled());

    // ">>>" asks for a change first; a filter cleared of every criterion
    // switches the filter off.
    WithModalDialog(rig, [&](QWidget* dialog) {
      okAtOnce = OkEnabled(dialog);
      dialog->findChild<QAction*>(QStringLiteral("mnuFilterClean"))->trigger();
      Press(dialog, "cmdOK");
    });
    button->click();
    QVERIFY(!okAtOnce);
    QVERIFY(!box->isChecked() && !rig.P->Settings.UseFilter && !button->isEnabled());
    QVERIFY(rig.P->Window.DropReady);
  }

  void aScreenReaderTicksTheFilterBoxAsAClickDoes_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
    QTest::newRow("press") << QAccessibleActionInterface::pressAction();
  }
  void aScreenReaderTicksTheFilterBoxAsAClickDoes() {
    QFETCH(QString, action);
    WindowRig rig;
    auto* box = rig.Find<QCheckBox>("chkUseFilter");
    auto* button = rig.Find<QPushButton>("cmdUseFilter");
    QAccessibleActionInterface* reader = QAccessible::queryAccessibleInterface(box)->actionInterface();
    QVERIFY(reader);
    QVERIFY(reader->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // Cancel unticks the box again, as after a click.
    QString shown;
    WithModalDialog(rig, [&](QWidget* dialog) {
      shown = dialog->objectName();
      Press(dialog, "cmdCancel");
    });
    reader->doAction(action);
    QTRY_COMPARE(shown, QStringLiteral("frmFilter"));
    QVERIFY(!box->isChecked() && !rig.P->Settings.UseFilter && !button->isEnabled());

    shown.clear();
    WithModalDialog(rig, [&](QWidget* dialog) {
      shown = dialog->objectName();
      Press(dialog, "cmdOK");
    });
    reader->doAction(action);
    QTRY_COMPARE(shown, QStringLiteral("frmFilter"));
    QVERIFY(box->isChecked() && rig.P->Settings.UseFilter && button->isEnabled());

    // Unticking asks nothing.
    bool asked = false;
    WithModalDialog(rig, [&](QWidget* dialog) {
      asked = true;
      Press(dialog, "cmdCancel");
    });
    reader->doAction(action);
    QTRY_VERIFY(!box->isChecked());
    QVERIFY(!asked && !rig.P->Settings.UseFilter && !button->isEnabled());
  }

  void enterPressesTheFocusedButtonAndOnlyItLooksSo_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  }
  void enterPressesTheFocusedButtonAndOnlyItLooksSo() {
    QFETCH(int, key);
    WindowRig rig;  // no keys: the start button picks a folder
    auto* start = rig.Find<QPushButton>("cmdStart");
    auto* exit = rig.Find<QPushButton>("cmdExit");
    rig.Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.Window.get()));
    QCOMPARE(QApplication::focusWidget(), start);
    const QImage exitPlain = exit->grab().toImage();
    QVERIFY(LookOf(start) == (ButtonLook{true, true}) && LookOf(exit) == ButtonLook{});

    FileDialog::SetNextPath({});
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(FileDialog::TakeRequests().size(), std::size_t{1});

    // Tab moves the focus, and the look of the button Enter presses, on to
    // "Выйти"; the look is one a user can see.
    QTest::keyClick(start, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), exit);
    QVERIFY(LookOf(exit) == (ButtonLook{true, true}) && LookOf(start) == ButtonLook{});
    QVERIFY(exit->grab().toImage() != exitPlain);

    // On a check box Enter presses nothing, and no button looks as if it would.
    auto* box = rig.Find<QCheckBox>("chkSelectElapsing");
    box->setFocus(Qt::TabFocusReason);
    QVERIFY(LookOf(exit) == ButtonLook{} && LookOf(start) == ButtonLook{});
    QTest::keyClick(box, Qt::Key(key));
    QVERIFY(FileDialog::TakeRequests().empty() && rig.Window->isVisible() && box->isChecked());

    exit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(exit, Qt::Key(key));
    QVERIFY(!rig.Window->isVisible());
    QVERIFY(TakeMessages().isEmpty());
  }

  void aClockBehindTheListOffersTheDateSettings_data() {
    QTest::addColumn<bool>("tool");
    QTest::newRow("with a date settings tool") << true;
    QTest::newRow("without one") << false;
  }
  void aClockBehindTheListOffersTheDateSettings() {
    QFETCH(bool, tool);
    // Today is 20 November 2008: the list beside the program is newer.
    RigOptions options = RigOptions().BlackList(Ymd(2008, 12, 1)).WithoutActivation();
    if (!tool) options.WithoutDateTool();
    WindowRig rig(options);
    const Message warning = MakeMessage(
        MessageIcon::Warning, MessageButtons::YesNo, 1,
        {"Текущая системная дата меньше чем дата используемого черного списка.",
         "Вероятнее всего системная дата настроена неправильно.", "", "Хотите настроить системную дату?"});
    // Without a tool the user learns how to set the date before the wait.
    std::vector<Message> expected = {warning};
    if (!tool)
      expected.push_back(MakeMessage(MessageIcon::Information, MessageButtons::Ok, 1, HowToSetDateLines()));
    expected.push_back(MakeMessage(MessageIcon::Information, MessageButtons::Ok, 1,
                                   {"Нажмите 'OK' после установки верной даты."}));
    expected.push_back(warning);
    // Yes, set the date; OK to what follows; No when asked again.
    MessageBox::SetNextAnswer(MessageAnswer::Yes);
    for (std::size_t i = 2; i < expected.size(); ++i) MessageBox::SetNextAnswer(MessageAnswer::Ok);
    MessageBox::SetNextAnswer(MessageAnswer::No);

    QVERIFY(rig.Window->Activate());
    VERIFY_MESSAGES(MessageBox::TakeShown(), expected);
    QCOMPARE(rig.Os.DateSettingsOpened, tool ? 1 : 0);
    QVERIFY(rig.Find<QLabel>("lblDates")
                ->text()
                .startsWith(QStringLiteral("Дата черного списка:           1 декабря 2008г.")));
  }

  void settingsFileAndAlternativeNaming() {
    WindowRig rig(RigOptions().Arguments("-usealtnames").Ini("[Vostrel]\r\nElapsingRange=45\r\n"));
    QCOMPARE(rig.Window->windowTitle(), QStringLiteral("Vostrel | AltNames"));
    auto* range = rig.Find<QComboBox>("cmbElapsingRange");
    QCOMPARE(range->currentText(), QStringLiteral("45 дней"));
    QCOMPARE(range->count(), 6);
    QVERIFY(!rig.Find<QCheckBox>("chkSelectElapsing")->isEnabled() && !range->isEnabled());
    for (const char* hidden : {"mnuSettingsExtraSorting", "mnuSettingsFixDate", "mnuSettingsSimpleNames"})
      QVERIFY(!rig.Action(hidden)->isVisible());
    QVERIFY(rig.Action("mnuSettingsUANNoID")->isVisible() && rig.Action("mnuSettingsLowCase")->isVisible());
    auto* extended = rig.Find<QCheckBox>("chkExtended");
    QCOMPARE(extended->checkState(), Qt::Unchecked);
    rig.Action("mnuSettingsUANNoID")->trigger();
    QCOMPARE(extended->checkState(), Qt::PartiallyChecked);
    rig.Action("mnuSettingsLowCase")->trigger();
    QCOMPARE(extended->checkState(), Qt::Checked);
  }

  void dropsOntoEveryTarget() {
    WindowRig rig;
    const fs::path folder = rig.MakeKeyFolder("dropped", 2);
    const fs::path key = folder / "key0.key";
    const char* targets[] = {"lblKeysCount",     "framOptions",      "picKeyExpires", "chkSelectElapsing",
                             "lblElapsingRange", "cmbElapsingRange", "chkUseFilter",  "cmdUseFilter",
                             "chkExtended",      "cmdStart",         "cmdExit",       "lblDates",
                             "frmVostrel"};
    for (const char* name : targets) {
      QWidget* target = QLatin1String(name) == QLatin1String("frmVostrel")
                            ? static_cast<QWidget*>(rig.Window.get())
                            : rig.Find<QWidget>(name);
      // Refused already while dragging: two items, another extension.
      QVERIFY2(!DragAndDrop(target, {key, folder / "key1.key"}), name);
      QVERIFY2(!DragAndDrop(target, {folder / "notes.txt"}), name);

      // A key shows its data once the timer has run.
      QVERIFY2(DragAndDrop(target, {key}), name);
      QTRY_VERIFY(rig.P->Window.PendingDrop.empty());
      const QStringList shown = TakeMessages();
      QCOMPARE(shown.size(), 1);
      QVERIFY2(shown[0].startsWith(QStringLiteral("Проверяемый файл-ключ:")), name);

      // A folder becomes the key folder and is scanned.
      rig.P->SetKeyFolder({});
      QVERIFY2(DragAndDrop(target, {folder}), name);
      QTRY_COMPARE(rig.P->Run.KeyFolder(), folder);
      QTRY_COMPARE(rig.State(), GuiState::GuiReady);
    }
  }

  void menusFollowTheStateAndOpenTheirCommands() {
    WindowRig rig(RigOptions().Keys(1));
    const fs::path key = rig.Dir.path() / "prog" / "Keys" / "key0.key";

    // F3 opens a key.
    FileDialog::SetNextPath(key);
    QTest::keyClick(rig.Window.get(), Qt::Key_F3);
    const std::vector<PickRequest> asked = FileDialog::TakeRequests();
    QCOMPARE(asked.size(), size_t{1});
    QCOMPARE(asked[0].Title, std::string("Выберите файл-ключ"));
    QCOMPARE(asked[0].FilterText, std::string("Файлы-ключи Лаборатории Касперского|*.key|Все файлы|*.*"));
    QVERIFY(TakeMessages().value(0).contains(QStringLiteral("key0.key")));
    // The next picker starts where that key was.
    FileDialog::SetNextPath({});
    rig.Action("mnuMainOpenBlackList")->trigger();
    QCOMPARE(FileDialog::TakeRequests().at(0).StartFolder, key.parent_path());

    // F1 opens the description in the program's help window.
    QTest::keyClick(rig.Window.get(), Qt::Key_F1);
    QVERIFY(rig.Ui.Help() && rig.Ui.Help()->isVisible());
    QCOMPARE(rig.Ui.Help()->CurrentPage(), QStringLiteral("01.Description.html"));
    QVERIFY(rig.Ui.Help()->txtHelp->toPlainText().contains(QStringLiteral("Описание")));
    rig.Action("mnuInfoTips")->trigger();
    QCOMPARE(rig.Ui.Help()->CurrentPage(), QStringLiteral("07.Tips.html"));

    // The about box and the environment, also from the dates label.
    rig.Action("mnuInfoAbout")->trigger();
    VERIFY_MESSAGES(MessageBox::TakeShown(), {MakeMessage(MessageIcon::Information, MessageButtons::Ok, 1,
                                                          AboutLines(), "О программе")});
    rig.Action("mnuMainInfo")->trigger();
    QTest::mouseDClick(rig.Find<QLabel>("lblDates"), Qt::LeftButton);
    const QStringList environment = TakeMessages();
    QCOMPARE(environment.size(), 2);
    QCOMPARE(environment[0], environment[1]);
    QVERIFY(environment[0].startsWith(QStringLiteral("Папка с ключами:")));
  }

  void blackListCommands() {
    WindowRig rig(RigOptions().Keys(1));
    // Cancel on the download message leaves the link on the clipboard.
    MessageBox::SetNextAnswer(MessageAnswer::Cancel);
    rig.Action("mnuMainDownloadBlackList")->trigger();
    QVERIFY(rig.Os.Clipboard.starts_with("ftp://"));
    MessageBox::SetNextAnswer(MessageAnswer::Ok);
    rig.Action("mnuMainDownloadBlackList")->trigger();
    QCOMPARE(rig.Os.Links.size(), size_t{1});
    TakeMessages();

    // The filter left selected decides the format, whatever the name says.
    const fs::path binary = rig.Folder("list.txt");
    FileDialog::SetNextPath(binary, 2);
    rig.Action("mnuMainSaveBlackList")->trigger();
    const PickRequest save = FileDialog::TakeRequests().at(0);
    QCOMPARE(save.Mode, PickMode::Save);
    QVERIFY(save.InitialName.starts_with("black_"));
    std::ifstream in(binary, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    QCOMPARE(head, std::string("KLBL"));
    TakeMessages();
  }

  void unsigningMakesACopyAfterItsQuestions() {
    WindowRig rig(RigOptions().Keys(1));
    const fs::path key = rig.Dir.path() / "prog" / "Keys" / "key0.key";
    const fs::path copy = rig.Folder("copy.key");
    MessageBox::SetNextAnswer(MessageAnswer::No);   // no help, please
    MessageBox::SetNextAnswer(MessageAnswer::Yes);  // make the copy
    FileDialog::SetNextPath(key);
    FileDialog::SetNextPath(copy);
    rig.Action("mnuMainUnSign")->trigger();
    const std::vector<PickRequest> asked = FileDialog::TakeRequests();
    QCOMPARE(asked.size(), size_t{2});
    QVERIFY(asked[1].InitialName.starts_with("UnSigned_"));
    QCOMPARE(TakeMessages().back(), QStringLiteral("Неподписанная копия ключа успешно создана."));
    QCOMPARE(fs::file_size(copy), fs::file_size(key));

    // Yes to the first question opens the help on it, and nothing else.
    MessageBox::SetNextAnswer(MessageAnswer::Yes);
    rig.Action("mnuMainUnSign")->trigger();
    QCOMPARE(rig.Ui.Help()->CurrentPage(), QStringLiteral("09.UnSigner.html"));
    QVERIFY(FileDialog::TakeRequests().empty());
    TakeMessages();
  }

  void screenReadersGetCaptionsRolesAndStates() {
    WindowRig rig;
    auto* filter = QAccessible::queryAccessibleInterface(rig.Find<QCheckBox>("chkUseFilter"));
    QCOMPARE(filter->text(QAccessible::Name), QStringLiteral("Игнорировать ненужные ключи"));
    QCOMPARE(filter->role(), QAccessible::CheckBox);
    QVERIFY(!filter->state().checked);
    auto* button = QAccessible::queryAccessibleInterface(rig.Find<QPushButton>("cmdUseFilter"));
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Настройки фильтра"));
    QVERIFY(button->state().disabled);
    auto* extended = QAccessible::queryAccessibleInterface(rig.Find<QCheckBox>("chkExtended"));
    QVERIFY(extended->state().checkStateMixed);
    auto* range = QAccessible::queryAccessibleInterface(rig.Find<QComboBox>("cmbElapsingRange"));
    QVERIFY(!range->text(QAccessible::Name).isEmpty());
    auto* start = QAccessible::queryAccessibleInterface(rig.Find<QPushButton>("cmdStart"));
    QCOMPARE(start->text(QAccessible::Name), QStringLiteral("Шаг 1. Выбрать папку"));
  }
};

VOSTREL_GUI_TEST(MainWindowTest);

}  // namespace vostrel::gui::test

#include "MainWindowTest.moc"
