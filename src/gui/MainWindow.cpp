#include "gui/MainWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include "app/DateCheck.h"
#include "app/DownloadLink.h"
#include "app/Drops.h"
#include "app/Environment.h"
#include "app/Help.h"
#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "app/WindowTexts.h"
#include "gui/FileDialog.h"
#include "gui/GuiUserInterface.h"
#include "gui/QtPaths.h"
#include "gui/Widgets.h"
#include "keys/UnSigner.h"

namespace vostrel::gui {

namespace {

const char* const KeyFilterText = "Файлы-ключи Лаборатории Касперского|*.key|Все файлы|*.*";

// The window's texts are one size whatever the desktop's default, because
// the window has the fixed layout of the original; the family stays the
// desktop's own, which has the Cyrillic letters.
QFont WindowFont(bool bold) {
  QFont font = QApplication::font();
  font.setPointSizeF(8.25);
  font.setBold(bold);
  return font;
}

// A small clock beside the elapsing options: keys close to their end.
QPixmap ClockPixmap(int size, qreal ratio) {
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF face(1.5, 1.5, size - 3, size - 3);
  p.setPen(QPen(QColor(0x80, 0x50, 0x10), 1.2));
  p.setBrush(QColor(0xFF, 0xF2, 0xC8));
  p.drawEllipse(face);
  p.setPen(QPen(QColor(0x40, 0x20, 0x00), 1.4, Qt::SolidLine, Qt::RoundCap));
  const QPointF centre = face.center();
  p.drawLine(centre, centre + QPointF(0, -size * 0.32));
  p.drawLine(centre, centre + QPointF(size * 0.24, 0));
  return pixmap;
}

}  // namespace

MainWindow::MainWindow(Program& program, GuiUserInterface& ui, QWidget* parent)
    : QMainWindow(parent), program_(program), ui_(ui) {
  setObjectName(QStringLiteral("frmVostrel"));
  // A fixed window: no maximise button, no resizing. Without
  // CustomizeWindowHint some window managers are asked for every button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAcceptDrops(true);
  program_.Window.Percent = PercentDisplay(U8(QLocale().decimalPoint()));
  BuildControls();
  BuildMenus();
  SetHandCursors(this, {"chk", "opt", "cmd", "cmb"});
}

void MainWindow::BuildControls() {
  // The widest texts against the widths the layout gives them; the dates
  // with the longest month name.
  QString today = QStringLiteral("Текущая системная дата:    30 сентября 2026г.");
  SetLayoutScale(FitScale(WindowFont(false), {{QStringLiteral("Выделять заканчивающиеся ключи"), 3495, 28},
                                              {QStringLiteral("которые закончатся за"), 1860, 6},
                                              {QStringLiteral("365 дней"), 1095, 30},
                                              {QStringLiteral("Игнорировать ненужные ключи"), 2880, 28},
                                              {today, 3855, 4}}));
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("frmVostrelClient"));
  client->setFixedSize(Twips(3975), Twips(4005));
  setCentralWidget(client);
  client->setFont(WindowFont(false));

  lblKeysCount = new QLabel(client);
  lblKeysCount->setObjectName(QStringLiteral("lblKeysCount"));
  lblKeysCount->setGeometry(TwipsRect(120, 150, 3735, 255));
  lblKeysCount->setAlignment(Qt::AlignCenter);
  lblKeysCount->setFont(WindowFont(true));

  framOptions = new QGroupBox(QStringLiteral("Настройки"), client);
  framOptions->setObjectName(QStringLiteral("framOptions"));
  framOptions->setGeometry(TwipsRect(120, 480, 3735, 1695));

  // The frame's four rows, inside its own coordinates.
  const int inner = Twips(3735) - Twips(240);
  chkSelectElapsing = new QCheckBox(QStringLiteral("&Выделять заканчивающиеся ключи"), framOptions);
  chkSelectElapsing->setObjectName(QStringLiteral("chkSelectElapsing"));
  chkSelectElapsing->setGeometry(Twips(120), Twips(270), inner, Twips(285));

  picKeyExpires = new QLabel(framOptions);
  picKeyExpires->setObjectName(QStringLiteral("picKeyExpires"));
  picKeyExpires->setAccessibleName(QStringLiteral("Заканчивающиеся ключи"));
  picKeyExpires->setGeometry(Twips(360), Twips(630), Twips(240), Twips(240));
  picKeyExpires->setPixmap(ClockPixmap(Twips(240), devicePixelRatioF()));

  lblElapsingRange = new QLabel(QStringLiteral("которые закончатся за"), framOptions);
  lblElapsingRange->setObjectName(QStringLiteral("lblElapsingRange"));
  lblElapsingRange->setGeometry(Twips(660), Twips(600), Twips(1860), Twips(315));

  cmbElapsingRange = new QComboBox(framOptions);
  cmbElapsingRange->setObjectName(QStringLiteral("cmbElapsingRange"));
  cmbElapsingRange->setAccessibleName(QStringLiteral("которые закончатся за"));
  cmbElapsingRange->setGeometry(Twips(2520), Twips(585), Twips(1095), Twips(315));
  cmbElapsingRange->setEditable(false);
  for (std::int16_t days : ElapsingRanges) cmbElapsingRange->addItem(Q(ElapsingRangeText(days)));
  lblElapsingRange->setBuddy(cmbElapsingRange);

  chkUseFilter = new QCheckBox(QStringLiteral("&Игнорировать ненужные ключи"), framOptions);
  chkUseFilter->setObjectName(QStringLiteral("chkUseFilter"));
  chkUseFilter->setGeometry(Twips(120), Twips(990), Twips(2880), Twips(285));

  cmdUseFilter = new QPushButton(QStringLiteral(">>>"), framOptions);
  cmdUseFilter->setObjectName(QStringLiteral("cmdUseFilter"));
  cmdUseFilter->setAccessibleName(QStringLiteral("Настройки фильтра"));
  cmdUseFilter->setToolTip(QStringLiteral("Настройки фильтра"));
  cmdUseFilter->setGeometry(Twips(3060), Twips(975), Twips(555), Twips(315));

  chkExtended = new QCheckBox(QStringLiteral("Расширенные"), framOptions);
  chkExtended->setObjectName(QStringLiteral("chkExtended"));
  chkExtended->setTristate(true);
  chkExtended->setGeometry(Twips(120), Twips(1320), inner, Twips(285));

  cmdStart = new QPushButton(client);
  cmdStart->setObjectName(QStringLiteral("cmdStart"));
  cmdStart->setGeometry(TwipsRect(120, 2280, 3735, 555));
  cmdStart->setFont(WindowFont(true));
  // Enter presses the button that has the focus, as on Windows, and that
  // button alone is drawn as the one Enter presses.
  cmdStart->setAutoDefault(true);
  cmdStart->setDefault(true);

  cmdExit = new QPushButton(QStringLiteral("В&ыйти"), client);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->setGeometry(TwipsRect(120, 2940, 3735, 375));
  cmdExit->setAutoDefault(true);
  // The cancel button: Esc presses it.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, cmdExit, &QPushButton::click);

  lblDates = new QLabel(client);
  lblDates->setObjectName(QStringLiteral("lblDates"));
  lblDates->setGeometry(TwipsRect(105, 3540, 3855, 435));
  lblDates->setTextFormat(Qt::PlainText);
  lblDates->setToolTip(QStringLiteral("Двойной клик для более подробной информации"));
  lblDates->setAccessibleDescription(lblDates->toolTip());
  lblDates->installEventFilter(this);

  tmrDragNDrop = new QTimer(this);
  tmrDragNDrop->setObjectName(QStringLiteral("tmrDragNDrop"));
  tmrDragNDrop->setInterval(200);
  connect(tmrDragNDrop, &QTimer::timeout, this, [this] {
    if (program_.Window.PendingDrop.empty() || !program_.Window.DropReady) return;
    activateWindow();
    HandlePendingDrop(program_);
  });
  tmrDragNDrop->start();

  connect(cmdStart, &QPushButton::clicked, this, &MainWindow::StartClicked);
  connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
  // Ticked by the mouse, the keyboard or a screen reader's toggle: every
  // way changes the box, and the handlers tell the window's own changes
  // apart by AllowOptionEvents.
  connect(chkSelectElapsing, &QCheckBox::toggled, this, &MainWindow::SelectElapsingClicked);
  connect(cmbElapsingRange, &QComboBox::activated, this, &MainWindow::ElapsingRangeChosen);
  connect(chkUseFilter, &QCheckBox::toggled, this, &MainWindow::UseFilterClicked);
  connect(cmdUseFilter, &QPushButton::clicked, this, &MainWindow::UseFilterButtonClicked);
  connect(chkExtended, &QCheckBox::clicked, this, &MainWindow::ExtendedClicked);
}

QAction* MainWindow::AddAction(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  return action;
}

void MainWindow::BuildMenus() {
  mnuMain = menuBar()->addMenu(QStringLiteral("Программа"));
  mnuMain->setObjectName(QStringLiteral("mnuMain"));
  mnuMainSetTargetDir = AddAction(mnuMain, "mnuMainSetTargetDir", QStringLiteral("Выбрать папку..."));
  mnuMainSetTargetDir->setShortcut(QKeySequence(Qt::Key_F2));
  mnuMainOpenKey = AddAction(mnuMain, "mnuMainOpenKey", QStringLiteral("Открыть ключ..."));
  mnuMainOpenKey->setShortcut(QKeySequence(Qt::Key_F3));
  mnuMainUnSign = AddAction(mnuMain, "mnuMainUnSign", QStringLiteral("Удалить подпись..."));
  mnuMain->addSeparator();
  mnuMainOpenBlackList =
      AddAction(mnuMain, "mnuMainOpenBlackList", QStringLiteral("Открыть черный список..."));
  mnuMainSaveBlackList =
      AddAction(mnuMain, "mnuMainSaveBlackList", QStringLiteral("Сохранить черный список..."));
  mnuMainDownloadBlackList =
      AddAction(mnuMain, "mnuMainDownloadBlackList", QStringLiteral("Скачать черный список..."));
  mnuMain->addSeparator();
  mnuMainRescan = AddAction(mnuMain, "mnuMainRescan", QStringLiteral("Обновить данные"));
  mnuMainInfo = AddAction(mnuMain, "mnuMainInfo", QStringLiteral("Окружение..."));
  commands_ = {mnuMainSetTargetDir,  mnuMainOpenKey,           mnuMainUnSign, mnuMainOpenBlackList,
               mnuMainSaveBlackList, mnuMainDownloadBlackList, mnuMainRescan};

  mnuInfo = menuBar()->addMenu(QStringLiteral("Информация"));
  mnuInfo->setObjectName(QStringLiteral("mnuInfo"));
  mnuInfoHelp = AddAction(mnuInfo, "mnuInfoHelp", QStringLiteral("Справка..."));
  mnuInfoHelp->setShortcut(QKeySequence(Qt::Key_F1));
  mnuInfoTips = AddAction(mnuInfo, "mnuInfoTips", QStringLiteral("Советы..."));
  mnuInfo->addSeparator();
  mnuInfoAbout = AddAction(mnuInfo, "mnuInfoAbout", QStringLiteral("О программе..."));

  // Shown only as the popup of "Расширенные".
  mnuSettingsExtended = new QMenu(QStringLiteral("Расширенные"), this);
  mnuSettingsExtended->setObjectName(QStringLiteral("mnuSettingsExtended"));
  mnuSettingsExtraSorting =
      AddAction(mnuSettingsExtended, "mnuSettingsExtraSorting", QStringLiteral("Дополнительная сортировка"));
  mnuSettingsFixDate = AddAction(mnuSettingsExtended, "mnuSettingsFixDate",
                                 QStringLiteral("Прибавлять 2 дня к дате истечения ключа"));
  mnuSettingsSimpleNames =
      AddAction(mnuSettingsExtended, "mnuSettingsSimpleNames", QStringLiteral("Простые имена файлов"));
  mnuSettingsUANNoID = AddAction(mnuSettingsExtended, "mnuSettingsUANNoID",
                                 QStringLiteral("Идентификация только по названию"));
  mnuSettingsLowCase =
      AddAction(mnuSettingsExtended, "mnuSettingsLowCase", QStringLiteral("Строчные буквы в именах файлов"));
  for (QAction* item : mnuSettingsExtended->actions()) item->setCheckable(true);

  connect(mnuMainSetTargetDir, &QAction::triggered, this, &MainWindow::ChooseFolder);
  connect(mnuMainOpenKey, &QAction::triggered, this, &MainWindow::OpenKey);
  connect(mnuMainUnSign, &QAction::triggered, this, &MainWindow::UnSign);
  connect(mnuMainOpenBlackList, &QAction::triggered, this, &MainWindow::OpenBlackList);
  connect(mnuMainSaveBlackList, &QAction::triggered, this, &MainWindow::SaveBlackList);
  connect(mnuMainDownloadBlackList, &QAction::triggered, this, &MainWindow::DownloadBlackList);
  connect(mnuMainRescan, &QAction::triggered, this, &MainWindow::Rescan);
  connect(mnuMainInfo, &QAction::triggered, this, &MainWindow::ShowEnvironment);
  connect(mnuInfoHelp, &QAction::triggered, this, [this] { ShowHelpCommand(ui_); });
  connect(mnuInfoTips, &QAction::triggered, this, [this] { ShowTipsCommand(ui_); });
  connect(mnuInfoAbout, &QAction::triggered, this, &MainWindow::ShowAbout);
  AppSettings& s = program_.Settings;
  connect(mnuSettingsExtraSorting, &QAction::triggered, this,
          [this, &s] { ExtendedItemToggled(mnuSettingsExtraSorting, s.ExtraSorting); });
  connect(mnuSettingsFixDate, &QAction::triggered, this,
          [this, &s] { ExtendedItemToggled(mnuSettingsFixDate, s.FixDate); });
  connect(mnuSettingsSimpleNames, &QAction::triggered, this,
          [this, &s] { ExtendedItemToggled(mnuSettingsSimpleNames, s.SimpleNames); });
  connect(mnuSettingsUANNoID, &QAction::triggered, this,
          [this, &s] { ExtendedItemToggled(mnuSettingsUANNoID, s.UANNoID); });
  connect(mnuSettingsLowCase, &QAction::triggered, this,
          [this, &s] { ExtendedItemToggled(mnuSettingsLowCase, s.LowCase); });
}

void MainWindow::Load() {
  LoadMainWindow(program_);
  setWindowTitle(Q(program_.Window.Title));
  const ExtendedItemsShown& shown = program_.Window.ExtendedItems;
  mnuSettingsExtraSorting->setVisible(shown.ExtraSorting);
  mnuSettingsFixDate->setVisible(shown.FixDate);
  mnuSettingsSimpleNames->setVisible(shown.SimpleNames);
  mnuSettingsUANNoID->setVisible(shown.UANNoID);
  mnuSettingsLowCase->setVisible(shown.LowCase);
  adjustSize();
  setFixedSize(size());
  // Centred on the screen: the window has no owner.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

bool MainWindow::Activate() {
  if (!program_.Window.FirstActivation) return true;
  if (!ActivateMainWindow(program_)) return false;
  return true;
}

bool MainWindow::OptionsEnabled() const { return vostrel::OptionsEnabled(guiState_); }
bool MainWindow::CommandsEnabled() const { return vostrel::CommandsEnabled(guiState_); }

QString MainWindow::AccessibleState(GuiState state) { return Q(WithoutAccessKey(StateCaption(state))); }

void MainWindow::SetGuiState(GuiState state, std::int32_t keysFound) {
  if (program_.Progress.MainWindowClosing) return;
  guiState_ = state;
  const bool options = OptionsEnabled();
  cmdStart->setEnabled(options);
  ApplyOptionEnabling();
  cmdStart->setFont(WindowFont(state != GuiState::GuiSearching));
  cmdStart->setToolTip(state == GuiState::GuiNoKeys ? QStringLiteral("Перетащите сюда папку с ключами")
                                                    : QString());
  for (QAction* command : commands_) command->setEnabled(CommandsEnabled());
  if (StateShowsTexts(state)) {
    cmdStart->setText(Q(StateCaption(state)));
    lblKeysCount->setText(Q(StateLabel(state, keysFound, program_.Run.FilesSeen)));
  }
  if (isVisible()) {
    if (cmdStart->isEnabled())
      cmdStart->setFocus();
    else
      cmdExit->setFocus();
  }
}

void MainWindow::RefreshProgress(std::int32_t count, std::int32_t total) {
  if (program_.Progress.MainWindowClosing) return;
  switch (guiState_) {
    case GuiState::GuiSearching: lblKeysCount->setText(Q(StateLabel(guiState_, count, total))); break;
    case GuiState::GuiReading:
    case GuiState::GuiDuplicates:
    case GuiState::GuiCopying: {
      const std::string caption = program_.Window.Percent.Caption(guiState_, count, total);
      cmdStart->setText(Q(caption));
      // Screen readers hear the progress too.
      cmdStart->setAccessibleDescription(Q(caption));
      QAccessibleValueChangeEvent moved(cmdStart, Q(caption));
      QAccessible::updateAccessibility(&moved);
      break;
    }
    default: break;
  }
}

void MainWindow::ForceUnload() {
  program_.Window.ForcedClose = true;
  close();
}

void MainWindow::ShowDates(const std::string& text) {
  lblDates->setText(Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void MainWindow::SetComboText(const QString& text) {
  int index = cmbElapsingRange->findText(text);
  if (index < 0) {
    cmbElapsingRange->addItem(text);
    index = cmbElapsingRange->count() - 1;
  }
  cmbElapsingRange->setCurrentIndex(index);
}

void MainWindow::SettingsToGUI() {
  MainWindowModel& window = program_.Window;
  if (!window.AllowOptionEvents) return;
  const ScopedFlag quiet = window.QuietOptionEvents();
  const AppSettings& s = program_.Settings;
  chkSelectElapsing->setChecked(s.SelectElapsing);
  SetComboText(Q(ElapsingRangeText(s.ElapsingRange)));
  chkUseFilter->setChecked(s.UseFilter);
  mnuSettingsExtraSorting->setChecked(s.ExtraSorting);
  mnuSettingsFixDate->setChecked(s.FixDate);
  mnuSettingsLowCase->setChecked(s.LowCase);
  mnuSettingsSimpleNames->setChecked(s.SimpleNames);
  ApplyOptionEnabling();
  UpdateExtendedCheck();
}

void MainWindow::ApplyOptionEnabling() {
  const OptionControlsEnabled e = OptionEnabling(OptionsEnabled(), program_.Settings);
  chkSelectElapsing->setEnabled(e.SelectElapsing);
  lblElapsingRange->setEnabled(e.ElapsingRange);
  cmbElapsingRange->setEnabled(e.ElapsingRange);
  picKeyExpires->setEnabled(e.ElapsingRange);
  chkUseFilter->setEnabled(e.UseFilter);
  cmdUseFilter->setEnabled(e.UseFilterButton);
  chkExtended->setEnabled(e.Extended);
  mnuSettingsExtraSorting->setEnabled(e.ExtraSorting);
  mnuSettingsSimpleNames->setEnabled(e.SimpleNames);
  mnuSettingsFixDate->setEnabled(e.FixDate);
  mnuSettingsUANNoID->setEnabled(e.UANNoID);
  mnuSettingsLowCase->setEnabled(e.LowCase);
}

void MainWindow::UpdateExtendedCheck() {
  switch (vostrel::UpdateExtendedCheck(program_.Settings)) {
    case ExtendedCheck::Unchecked: chkExtended->setCheckState(Qt::Unchecked); break;
    case ExtendedCheck::Grayed: chkExtended->setCheckState(Qt::PartiallyChecked); break;
    case ExtendedCheck::Checked: chkExtended->setCheckState(Qt::Checked); break;
  }
}

// ---- Start, exit, closing ----

void MainWindow::StartClicked() {
  switch (StartButtonAction(guiState_)) {
    case StartAction::ChooseFolder: ChooseFolder(); break;
    case StartAction::AskStopScan:
      RefreshProgress(program_.Run.KeysFound, program_.Run.FilesSeen);
      AskStopScan(ui_, program_.Progress.StopRequested);
      break;
    case StartAction::RunSorting: program_.Run.RunSorting(); break;
    case StartAction::None: break;
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (program_.Progress.MainWindowClosing) {
    event->accept();
    return;
  }
  if (!AskBusyClose(ui_, guiState_, program_.Window.ForcedClose)) {
    event->ignore();
    return;
  }
  CloseMainWindow(program_);
  ui_.CloseHelp();
  event->accept();
}

// ---- Commands of the menu "Программа" ----

void MainWindow::ChooseFolder() {
  if (!CommandsEnabled()) return;
  const ScopedFlag held = program_.Window.HoldDrops();
  const std::filesystem::path folder = FileDialog::GetFolderPath(
      this, "Выберите папку с ключами.\r\nЕе подпапки будут обработаны автоматически.",
      program_.Startup.LastFolder);
  if (!folder.empty()) {
    program_.Startup.StartKeyFolder.clear();
    program_.SetKeyFolder(folder);
    StartScan(program_);
  }
}

std::filesystem::path MainWindow::PickKeyFile() {
  int filterIndex = 1;
  return FileDialog::GetFilePath(PickMode::Open, this, "Выберите файл-ключ", KeyFilterText,
                                 program_.Startup.LastFolder, {}, filterIndex);
}

void MainWindow::OpenKey() {
  if (!CommandsEnabled()) return;
  const ScopedFlag held = program_.Window.HoldDrops();
  const std::filesystem::path key = PickKeyFile();
  if (!key.empty()) program_.KeyReader.ShowKeyInfo(key);
}

void MainWindow::UnSign() {
  if (!CommandsEnabled()) return;
  const ScopedFlag held = program_.Window.HoldDrops();
  auto chooseKey = [this] { return PickKeyFile(); };
  auto chooseTarget = [this](const std::string& proposedName) {
    int filterIndex = 1;
    return FileDialog::GetFilePath(PickMode::Save, this, "Сохранить ключ без подписи", KeyFilterText,
                                   program_.Startup.LastFolder, proposedName, filterIndex);
  };
  UnSignKey(program_.KeyReader, ui_, chooseKey, chooseTarget);
}

void MainWindow::OpenBlackList() {
  if (!CommandsEnabled()) return;
  const ScopedFlag held = program_.Window.HoldDrops();
  int filterIndex = 2;
  const std::filesystem::path list =
      FileDialog::GetFilePath(PickMode::Open, this, "Выберите файл черного списка",
                              "Файл black.lst|black.lst|Файлы *.lst|*.lst|Все файлы|*.*",
                              program_.Startup.LastFolder, {}, filterIndex);
  if (!list.empty()) {
    program_.BlackList.OpenUserBlackList(list);
    CheckSystemDate(program_.Window, ui_, program_.Os, program_.BlackList.BlackListDate(), false);
  }
}

void MainWindow::SaveBlackList() {
  if (!CommandsEnabled()) return;
  const ScopedFlag held = program_.Window.HoldDrops();
  int filterIndex = 1;
  const std::filesystem::path target = FileDialog::GetFilePath(
      PickMode::Save, this, "Выберите файл", std::string(BlackListSaveFilters), program_.Startup.LastFolder,
      program_.BlackList.ProposedSaveName(), filterIndex);
  if (!target.empty()) SaveBlackListAs(program_.BlackList, target, filterIndex);
}

void MainWindow::DownloadBlackList() {
  if (!CommandsEnabled()) return;
  vostrel::DownloadBlackList(program_.Window, program_.Startup.DownloadLinks, ui_, program_.Os);
}

void MainWindow::Rescan() { ReloadAndRescan(program_); }

void MainWindow::ShowEnvironment() { vostrel::ShowEnvironment(ui_, program_.Run, program_.BlackList); }

void MainWindow::ShowAbout() {
  ui_.Show(MessageIcon::Information, MessageButtons::Ok, 1, AboutLines(), "О программе");
}

// ---- Options ----

void MainWindow::SelectElapsingClicked(bool ticked) {
  if (program_.Window.ClickSelectElapsing(guiState_, program_.Settings, ticked)) ApplyOptionEnabling();
}

void MainWindow::ElapsingRangeChosen() {
  (void)program_.Window.ChooseElapsingRange(guiState_, program_.Settings,
                                            U8(cmbElapsingRange->currentText()));
}

void MainWindow::ShowFilter() {
  const ScopedFlag held = program_.Window.HoldDrops();
  ShowFilterDialog(this, FilterFields,
                   {program_.Settings, program_.Patterns, program_.Run.IgnoredFolder(), ui_, program_.Os});
}

bool MainWindow::RunFilterDialog(bool forceAllowOK) {
  FilterFields.ForceAllowOK = forceAllowOK;
  // The box shows the tick while the dialog is open.
  ApplyOptionEnabling();
  ShowFilter();
  return FilterFields.PressedOK;
}

void MainWindow::ShowUseFilter() {
  const ScopedFlag quiet = program_.Window.QuietOptionEvents();
  chkUseFilter->setChecked(program_.Settings.UseFilter);
  ApplyOptionEnabling();
}

void MainWindow::UseFilterClicked(bool ticked) {
  if (program_.Window.ClickUseFilter(guiState_, program_.Settings, ticked,
                                     [this](bool force) { return RunFilterDialog(force); }))
    ShowUseFilter();
}

void MainWindow::UseFilterButtonClicked() {
  if (program_.Window.ClickUseFilterButton(guiState_, program_.Settings,
                                           [this](bool force) { return RunFilterDialog(force); }))
    ShowUseFilter();
}

void MainWindow::ExtendedClicked() {
  MainWindowModel& window = program_.Window;
  // The click itself never changes the box: it shows what the menu says.
  UpdateExtendedCheck();
  if (!window.AllowOptionEvents) return;
  const ScopedFlag quiet = window.QuietOptionEvents();
  mnuSettingsExtended->exec(PopupPosition(chkExtended));
  UpdateExtendedCheck();
}

void MainWindow::ExtendedItemToggled(QAction* item, bool& field) {
  field = item->isChecked();
  ApplyOptionEnabling();
  UpdateExtendedCheck();
}

// ---- Drag and drop ----

std::vector<std::filesystem::path> MainWindow::DraggedItems(const QMimeData* data) const {
  std::vector<std::filesystem::path> items;
  if (!data || !data->hasUrls()) return items;
  for (const QUrl& url : data->urls()) {
    // Only files of the file system count; a link to elsewhere refuses the
    // whole drag.
    if (!url.isLocalFile()) return {};
    items.push_back(PathOfLocalUrl(url));
  }
  return items;
}

bool MainWindow::AcceptsDrag(const QMimeData* data) const {
  const std::vector<std::filesystem::path> items = DraggedItems(data);
  return !items.empty() && AcceptsDrop(items, CommandsEnabled(), program_.Window.DropReady);
}

void MainWindow::AnswerDrag(QDragMoveEvent* event) const {
  if (AcceptsDrag(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) { AnswerDrag(event); }

void MainWindow::dragMoveEvent(QDragMoveEvent* event) { AnswerDrag(event); }

void MainWindow::dropEvent(QDropEvent* event) {
  const std::vector<std::filesystem::path> items = DraggedItems(event->mimeData());
  // The work waits for the timer, so the file manager gets its answer now.
  if (!items.empty() && DropItems(program_.Window, guiState_, items))
    event->acceptProposedAction();
  else
    event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblDates && event->type() == QEvent::MouseButtonDblClick) {
    ShowEnvironment();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  // Etched lines: at the top of the client area and just below the exit
  // button.
  QPainter p(this);
  const int top = centralWidget()->y();
  const int below = top + cmdExit->geometry().bottom() + 1 + 8;
  const QColor shadow = palette().color(QPalette::Dark);
  for (int y : {top, below}) {
    p.setPen(shadow);
    p.drawLine(0, y, width(), y);
    p.setPen(Qt::white);
    p.drawLine(0, y + 1, width(), y + 1);
  }
}

}  // namespace vostrel::gui
