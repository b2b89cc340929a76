/*
 * Shows the modal filter settings and keeps the widgets in step with model_, which holds the state
 * being edited. A click or menu item changes the model first, and ModelToControls then copies its
 * answer to the boxes and the category menus, so the toggle Qt has already made does not count.
 * Typing takes a shorter way and refreshes only the OK button and the text field.
 * AllowFilterEvents holds back the category and Ignored boxes while a handler is at work. The
 * edited filter goes to the settings through OkClicked, and done runs at the end of a showing.
 */
#include "gui/FilterDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ScopedFlag.h"
#include "gui/QtPaths.h"
#include "gui/Widgets.h"

namespace vostrel::gui {

namespace {

// Returns the pointer it was given, so a widget can be created, named and assigned in one
// expression.
template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// The title matters for a submenu: it is the caption of the entry that addMenu makes, as with
// mnuFilterStr.
QMenu* NamedMenu(QWidget* parent, const char* name, const QString& title) {
  return Named(new QMenu(title, parent), name);
}

}  // namespace

// The dialog lives on the stack and is gone before this returns, although owner is its parent. The
// result of exec is dropped; a caller learns of a confirmation from fields.PressedOK. Without an
// owner the placing is left to Qt.
void ShowFilterDialog(QWidget* owner, FilterDialogFields& fields, const FilterDialogContext& context) {
  FilterDialog dialog(owner, fields, context);
  if (owner) {
    // CentreOver needs the final size, and a dialog that was never shown has not been laid out
    // yet.
    dialog.adjustSize();
    CentreOver(&dialog, owner);
  }
  dialog.exec();
}

// CustomizeWindowHint turns off the default window decorations, so just the title and the close
// button asked for here remain. The order in the body is fixed: ModelToControls touches both the
// boxes and the menu items, so BuildControls and BuildMenus must have run, and the model must have
// taken the stored filter before it is shown. AllowFilterEvents is switched on last. runMenu_
// starts as a blocking exec, on which CategoryClicked relies when it refreshes after the menu.
FilterDialog::FilterDialog(QWidget* owner, FilterDialogFields& fields, const FilterDialogContext& context)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      fields_(fields),
      context_(context),
      model_(context.Settings.SelectElapsing, context.IgnoredFolder),
      runMenu_([](QMenu& menu, const QPoint& at) { menu.exec(at); }) {
  setObjectName(QStringLiteral("frmFilter"));
  setWindowTitle(QStringLiteral("Настройки фильтра"));
  setModal(true);
  BuildControls();
  BuildMenus();
  SetHandCursors(this, {"chk", "cmd"});

  model_.FilterToGUI(context_.Settings.Filter);
  ModelToControls();
  // A new showing has not been confirmed yet, whatever the last one did.
  fields_.PressedOK = false;
  AllowFilterEvents = true;
}

// The boxes stand in the frame in the order of the addBox calls, with the pattern row below them.
// The signals are connected before the constructor first fills the controls, so that first fill
// already reaches the textChanged handler.
void FilterDialog::BuildControls() {
  framFilter = Named(new QGroupBox(QStringLiteral("Игнорировать ключи:"), this), "framFilter");
  auto* frame = new QVBoxLayout(framFilter);
  auto addBox = [&](const char* name, const QString& caption) {
    QCheckBox* box = Named(new QCheckBox(caption, framFilter), name);
    frame->addWidget(box);
    return box;
  };
  chkFilterByProduct = addBox("chkFilterByProduct", QStringLiteral("по продукту"));
  chkFilterByState = addBox("chkFilterByState", QStringLiteral("по состоянию"));
  chkFilterByLicType = addBox("chkFilterByLicType", QStringLiteral("по типу лицензии"));
  chkFilterByLicCount = addBox("chkFilterByLicCount", QStringLiteral("по количеству лицензий"));
  chkFilterInDirIgnored = addBox("chkFilterInDirIgnored", QStringLiteral("в подпапке Ignored"));
  chkFilterHasStr = addBox("chkFilterHasStr", QStringLiteral("содержащие строку"));
  chkFilterHasNotStr = addBox("chkFilterHasNotStr", QStringLiteral("не содержащие строку"));

  txtFilterStr = Named(new QLineEdit(framFilter), "txtFilterStr");
  txtFilterStr->setMaxLength(128);
  // Wide enough to show any sample pattern whole, with room to spare.
  int patternWidth = 0;
  for (std::string_view sample : SamplePatterns) {
    patternWidth =
        std::max(patternWidth, txtFilterStr->fontMetrics().horizontalAdvance(Q(std::string(sample))));
  }
  // Eight average characters are added to the widest sample: with a sample of 200 pixels and an
  // average of 7, the field is at least 256 wide.
  txtFilterStr->setMinimumWidth(patternWidth + txtFilterStr->fontMetrics().averageCharWidth() * 8);
  cmdFilterStr = Named(new QPushButton(QStringLiteral(">"), framFilter), "cmdFilterStr");
  // At least as wide as the field is high, which keeps the button roughly square, but never too
  // narrow for its sign: a height of 22 and a sign of 8 give max(22, 24), so 24.
  cmdFilterStr->setFixedWidth(
      std::max(txtFilterStr->sizeHint().height(),
               cmdFilterStr->fontMetrics().horizontalAdvance(QStringLiteral(">")) + 16));
  auto* patternRow = new QHBoxLayout;
  patternRow->addWidget(txtFilterStr, 1);
  patternRow->addWidget(cmdFilterStr);
  frame->addLayout(patternRow);

  // Enter presses the button that has the focus, as on Windows, and OK
  // from anywhere else.
  cmdOK = Named(new QPushButton(QStringLiteral("&ОК"), this), "cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = Named(new QPushButton(QStringLiteral("О&тмена"), this), "cmdCancel");
  // Both buttons take the wider hint: 80 and 92 make two buttons of 92.
  const int buttonWidth = std::max(cmdOK->sizeHint().width(), cmdCancel->sizeHint().width());
  cmdOK->setFixedWidth(buttonWidth);
  cmdCancel->setFixedWidth(buttonWidth);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(cmdOK);
  buttonRow->addStretch(1);
  buttonRow->addWidget(cmdCancel);

  auto* dialog = new QVBoxLayout(this);
  dialog->addWidget(framFilter);
  dialog->addLayout(buttonRow);
  // The layout holds the dialog at its size hint, so the user can't resize it on any platform, not
  // just where the window flag works.
  dialog->setSizeConstraint(QLayout::SetFixedSize);

  // The menus don't exist yet. The lambdas capture this and read the menu pointers at the click,
  // when BuildMenus has filled them; capturing the pointers by value here would keep what they
  // hold now. The clicked signal, unlike toggled, is not sent by setChecked, so ShowChecks can set
  // the marks without opening a menu.
  connect(chkFilterByProduct, &QCheckBox::clicked, this,
          [this] { CategoryClicked(chkFilterByProduct, mnuFilterByProduct); });
  connect(chkFilterByState, &QCheckBox::clicked, this,
          [this] { CategoryClicked(chkFilterByState, mnuFilterByState); });
  connect(chkFilterByLicType, &QCheckBox::clicked, this,
          [this] { CategoryClicked(chkFilterByLicType, mnuFilterByLicType); });
  connect(chkFilterByLicCount, &QCheckBox::clicked, this,
          [this] { CategoryClicked(chkFilterByLicCount, mnuFilterByLicCount); });
  connect(chkFilterInDirIgnored, &QCheckBox::clicked, this,
          [this](bool ticked) { IgnoredBoxClicked(ticked); });
  // QCheckBox reports no right click, so eventFilter has to watch for it.
  chkFilterInDirIgnored->installEventFilter(this);
  connect(chkFilterHasStr, &QCheckBox::clicked, this,
          [this](bool ticked) { StringBoxClicked(chkFilterHasStr, ticked); });
  connect(chkFilterHasNotStr, &QCheckBox::clicked, this,
          [this](bool ticked) { StringBoxClicked(chkFilterHasNotStr, ticked); });
  // Sent for setText as well as for typing, so a text that ShowChecks writes into the field comes
  // back to the model through here. Only the dependent controls are refreshed, as typing changes
  // no check mark by itself.
  connect(txtFilterStr, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.SetText(U8(text));
    RefreshFilterControls();
  });
  connect(cmdFilterStr, &QPushButton::clicked, this, [this] { FilterStrClicked(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The menu owns the item. The act runs first and the controls are refreshed after it, so act need
// only change the model. A command that carries no mark passes false for checkable.
QAction* FilterDialog::AddItem(QMenu* menu, const QString& name, const QString& caption,
                               std::function<void()> act, bool checkable) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  item->setCheckable(checkable);
  // The model holds the check marks: Qt's own toggle is overwritten by the
  // model's answer right after the item has acted.
  connect(item, &QAction::triggered, this, [this, act = std::move(act)] {
    act();
    ModelToControls();
  });
  return item;
}

// Two kinds of entries are made: item gives a checkable one that switches a single choice, command
// gives a plain one that sets a whole group or opens something. The helper lambdas borrow each
// other by reference and are used only inside this method; the actions stored in the items capture
// this and their index by value, so they outlive it.
void FilterDialog::BuildMenus() {
  auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> act) {
    return AddItem(menu, QString::fromLatin1(name), caption, std::move(act));
  };
  auto command = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> act) {
    return AddItem(menu, QString::fromLatin1(name), caption, std::move(act), false);
  };

  mnuFilterByProduct = NamedMenu(this, "mnuFilterByProduct", QStringLiteral("Фильтр по продукту"));
  mnuFBPCorp = item(mnuFilterByProduct, "mnuFBPCorp", QStringLiteral("Корпоративных продуктов"),
                    [this] { model_.ToggleCorp(); });
  mnuFBPHome = item(mnuFilterByProduct, "mnuFBPHome", QStringLiteral("Продуктов для дома"),
                    [this] { model_.ToggleHome(); });

  mnuFilterByState = NamedMenu(this, "mnuFilterByState", QStringLiteral("Фильтр по состоянию"));
  auto state = [&](const char* name, const QString& caption, int index) {
    return item(mnuFilterByState, name, caption, [this, index] { model_.ToggleState(index); });
  };
  mnuFBSWorked = state("mnuFBSWorked", QStringLiteral("Рабочие"), StateWorked);
  mnuFBSElapsing = state("mnuFBSElapsing", QStringLiteral("Заканчивающиеся"), StateElapsing);
  mnuFBSBlacklisted = state("mnuFBSBlacklisted", QStringLiteral("Заблокированные"), StateBlacklisted);
  mnuFBSExpired = state("mnuFBSExpired", QStringLiteral("Истекшие"), StateExpired);
  mnuFBSOldKeyFormat = state("mnuFBSOldKeyFormat", QStringLiteral("Неизвестные"), StateOldKeyFormat);
  mnuFilterByState->addSeparator();
  mnuFBSNonWorked = command(mnuFilterByState, "mnuFBSNonWorked", QStringLiteral("Нерабочие"),
                            [this] { model_.StatesNonWorked(); });
  mnuFBSAll = command(mnuFilterByState, "mnuFBSAll", QStringLiteral("Все"), [this] { model_.StatesAll(); });
  mnuFBSNothing = command(mnuFilterByState, "mnuFBSNothing", QStringLiteral("Ничего"),
                          [this] { model_.StatesNothing(); });

  mnuFilterByLicType = NamedMenu(this, "mnuFilterByLicType", QStringLiteral("Фильтр по типу лицензии"));
  auto licType = [&](const char* name, const QString& caption, int index) {
    return item(mnuFilterByLicType, name, caption, [this, index] { model_.ToggleLicType(index); });
  };
  mnuFBLTCommercial = licType("mnuFBLTCommercial", QStringLiteral("Коммерческие"), LicTypeCommercial);
  mnuFBLTBeta = licType("mnuFBLTBeta", QStringLiteral("Для бета-тестирования"), LicTypeBeta);
  mnuFBLTTrial = licType("mnuFBLTTrial", QStringLiteral("Пробные"), LicTypeTrial);
  mnuFBLTNFR = licType("mnuFBLTNFR", QStringLiteral("Не для продажи"), LicTypeNfr);
  mnuFBLTOEM = licType("mnuFBLTOEM", QStringLiteral("Для поставщиков оборудования"), LicTypeOem);
  mnuFilterByLicType->addSeparator();
  mnuFBLTNotCommercial = command(mnuFilterByLicType, "mnuFBLTNotCommercial", QStringLiteral("Некоммерческие"),
                                 [this] { model_.LicTypesNotCommercial(); });
  mnuFBLTAll =
      command(mnuFilterByLicType, "mnuFBLTAll", QStringLiteral("Все"), [this] { model_.LicTypesAll(); });
  mnuFBLTNotnig = command(mnuFilterByLicType, "mnuFBLTNotnig", QStringLiteral("Ничего"),
                          [this] { model_.LicTypesNothing(); });

  mnuFilterByLicCount =
      NamedMenu(this, "mnuFilterByLicCount", QStringLiteral("Фильтр по количеству лицензий"));
  // The object names count from 1 and the model from 0: the item named mnuFBLC1 calls
  // ToggleLicCount(0).
  for (int i = 0; i < static_cast<int>(mnuFBLC.size()); ++i) {
    mnuFBLC[static_cast<std::size_t>(i)] =
        AddItem(mnuFilterByLicCount, QStringLiteral("mnuFBLC%1").arg(i + 1), Q(LicCountCaption(i)),
                [this, i] { model_.ToggleLicCount(i); });
  }

  // No box opens this menu with a left click; it appears from eventFilter on a right click.
  mnuFIDIgnored = NamedMenu(this, "mnuFIDIgnored", QStringLiteral("Фильтр в подпапке Ignored"));
  mnuFIDIgnoredOpen = command(mnuFIDIgnored, "mnuFIDIgnoredOpen", QStringLiteral("Открыть..."),
                              [this] { model_.OpenIgnoredFolder(context_.Os); });

  mnuFilter = NamedMenu(this, "mnuFilter", QStringLiteral("Фильтр"));
  auto preset = [&](const char* name, const QString& caption, FilterPresetItem which) {
    return item(mnuFilter, name, caption, [this, which] { model_.ChoosePreset(which); });
  };
  mnuFilterHome = preset("mnuFilterHome", QStringLiteral("Фильтр \"Домашний\""), FilterPresetItem::Home);
  mnuFilterWKS = preset("mnuFilterWKS", QStringLiteral("Фильтр \"Рабочая станция\""), FilterPresetItem::WKS);
  mnuFilterMagazine =
      preset("mnuFilterMagazine", QStringLiteral("Фильтр \"Журнальный\""), FilterPresetItem::Magazine);
  mnuFilterClean = preset("mnuFilterClean", QStringLiteral("Пустой фильтр"), FilterPresetItem::Clean);
  mnuFilterStr = NamedMenu(mnuFilter, "mnuFilterStr", QStringLiteral("Фильтр по строке"));
  mnuFilter->addMenu(mnuFilterStr);
  // These names count from 0, unlike the licence count items. The samples bypass AddItem because
  // PatternChosen also moves the focus and the caret after its refresh. SamplePatterns must have
  // an entry for each place in mnuFilterStrSub.
  for (int i = 0; i < static_cast<int>(mnuFilterStrSub.size()); ++i) {
    QAction* sample = mnuFilterStr->addAction(Q(std::string(SamplePatterns[static_cast<std::size_t>(i)])));
    sample->setObjectName(QStringLiteral("mnuFilterStrSub%1").arg(i));
    sample->setCheckable(true);
    connect(sample, &QAction::triggered, this, [this, i] { PatternChosen(i); });
    mnuFilterStrSub[static_cast<std::size_t>(i)] = sample;
  }
  mnuFilter->addSeparator();
  mnuFilterHelp = command(mnuFilter, "mnuFilterHelp", QStringLiteral("Фильтры..."),
                          [this] { context_.Ui.ShowHelp(helppage::Filters); });
  mnuFilterShortNames = command(mnuFilter, "mnuFilterShortNames", QStringLiteral("Сокращения..."),
                                [this] { context_.Ui.ShowHelp(helppage::ShortNames); });
}

// The marks and the text go first; the enabled state and the field's colour follow from the model
// afterwards.
void FilterDialog::ModelToControls() {
  ShowChecks();
  RefreshFilterControls();
}

// Copies the model to the widgets and decides nothing itself. The flag is held false meanwhile,
// but it does not stop the textChanged handler, which doesn't look at it. The marks of the preset
// and sample items are left to FilterStrClicked.
void FilterDialog::ShowChecks() {
  const ScopedFlag quiet(AllowFilterEvents, false);
  const FilterDialogChecks& c = model_.Checks();

  mnuFBPCorp->setChecked(c.Corp);
  mnuFBPHome->setChecked(c.Home);
  // The order of this list must match the model's state indexes, because States[i] goes to the
  // i-th item; swapping two entries would show one state's mark on another. The licence types
  // below follow the same rule.
  const std::array<QAction*, 5> states{mnuFBSWorked, mnuFBSElapsing, mnuFBSBlacklisted, mnuFBSExpired,
                                       mnuFBSOldKeyFormat};
  for (std::size_t i = 0; i < states.size(); ++i) states[i]->setChecked(c.States[i]);
  // Hiding the item leaves its mark alone, so the mark is set whether or not it can be seen.
  mnuFBSElapsing->setVisible(model_.ElapsingVisible());
  const std::array<QAction*, 5> licTypes{mnuFBLTCommercial, mnuFBLTBeta, mnuFBLTTrial, mnuFBLTNFR,
                                         mnuFBLTOEM};
  for (std::size_t i = 0; i < licTypes.size(); ++i) licTypes[i]->setChecked(c.LicTypes[i]);
  for (std::size_t i = 0; i < mnuFBLC.size(); ++i) mnuFBLC[i]->setChecked(c.LicCountItems[i]);

  // The first four boxes stand for whole menus, so their marks are asked of the model as a
  // summary; the remaining three show a single value each.
  chkFilterByProduct->setChecked(model_.ProductCheck());
  chkFilterByState->setChecked(model_.StateCheck());
  chkFilterByLicType->setChecked(model_.LicTypeCheck());
  chkFilterByLicCount->setChecked(model_.LicCountCheck());
  chkFilterInDirIgnored->setChecked(c.InDirIgnored);
  chkFilterInDirIgnored->setEnabled(model_.IgnoredBoxEnabled());
  chkFilterHasStr->setChecked(c.HasStr);
  chkFilterHasNotStr->setChecked(c.HasNotStr);
  const QString text = Q(c.Text);
  // Setting the same text again would move the caret to the end.
  if (txtFilterStr->text() != text) txtFilterStr->setText(text);
}

// Cheap enough to run at each keystroke. The OK button depends on the edited state, the filter now
// in the settings and ForceAllowOK, so it has to be asked again after a change to the model.
void FilterDialog::RefreshFilterControls() {
  cmdOK->setEnabled(model_.OkEnabled(context_.Settings.Filter, fields_.ForceAllowOK));
  const bool textEnabled = model_.TextEnabled();
  txtFilterStr->setEnabled(textEnabled);
  // A disabled text box looks like the dialog around it, not like an empty
  // field waiting for input.
  const QPalette system = QApplication::palette(txtFilterStr);
  QPalette palette = txtFilterStr->palette();
  // Without a colour group, setColor writes the active, inactive and disabled colours alike, so
  // the disabled field takes the chosen colour too. The source is the application's palette and
  // not the field's own, which an earlier call has already recoloured; that is how the normal
  // colour comes back.
  palette.setColor(QPalette::Base,
                   system.color(QPalette::Active, textEnabled ? QPalette::Base : QPalette::Button));
  txtFilterStr->setPalette(palette);
}

// The click has already flipped the box, though it only asks for the menu. The first refresh puts
// the true mark back before the menu opens, and the second shows what was chosen; leaving the menu
// without a choice thus changes nothing. With the flag false, a click arriving while the menu is
// open is ignored.
void FilterDialog::CategoryClicked(QCheckBox* box, QMenu* menu) {
  if (!AllowFilterEvents) return;
  const ScopedFlag quiet(AllowFilterEvents, false);
  ModelToControls();
  runMenu_(*menu, PopupPosition(box));
  ModelToControls();
}

// ticked is only the user's wish: the model gets it together with the interface and the system,
// and the refresh then shows what the model settled on, which can differ from the click. The flag
// keeps a second click out until that is done.
void FilterDialog::IgnoredBoxClicked(bool ticked) {
  if (!AllowFilterEvents || !model_.IgnoredBoxEnabled()) return;
  const ScopedFlag quiet(AllowFilterEvents, false);
  model_.ClickInDirIgnored(ticked, context_.Ui, context_.Os);
  ModelToControls();
}

// The refresh must come before the focus: the first tick may be what enables the text field, and a
// disabled field can't take the focus. Selecting everything lets the first key replace the old
// patterns. Unticking leaves the focus where it was.
void FilterDialog::StringBoxClicked(QCheckBox* box, bool ticked) {
  if (box == chkFilterHasStr) {
    model_.SetHasStr(ticked);
  } else {
    model_.SetHasNotStr(ticked);
  }
  ModelToControls();
  // Whoever ticks a string box is about to type the patterns.
  if (ticked && txtFilterStr->isVisible() && txtFilterStr->isEnabled()) {
    txtFilterStr->setFocus();
    txtFilterStr->selectAll();
  }
}

// The presets and samples are compared with the model just before the menu opens, since ShowChecks
// doesn't touch them. A mark that Qt toggled at the last choice, or one made stale by typing, is
// therefore put right before it is seen again.
void FilterDialog::FilterStrClicked() {
  const std::array<bool, 4> presets = model_.PresetChecks();
  const std::array<QAction*, 4> presetItems{mnuFilterHome, mnuFilterWKS, mnuFilterMagazine, mnuFilterClean};
  for (std::size_t i = 0; i < presets.size(); ++i) presetItems[i]->setChecked(presets[i]);
  const std::array<bool, 3> patterns = model_.PatternChecks();
  for (std::size_t i = 0; i < patterns.size(); ++i) mnuFilterStrSub[i]->setChecked(patterns[i]);
  runMenu_(*mnuFilter, PopupPosition(cmdFilterStr));
}

// The caret goes to the end after the refresh has written the text, ready for more typing; set
// earlier, it could be moved by setText.
void FilterDialog::PatternChosen(int item) {
  model_.ChoosePattern(item);
  ModelToControls();
  txtFilterStr->setFocus();
  txtFilterStr->setCursorPosition(static_cast<int>(txtFilterStr->text().size()));
}

// A refusal from ConfirmOK leaves the dialog open with nothing stored. The filter and PressedOK
// are written before accept, so they are in place when exec returns to the caller.
void FilterDialog::OkClicked() {
  if (!model_.ConfirmOK(context_.Ui)) return;
  model_.StoreFilter(context_.Settings.Filter, context_.Patterns);
  fields_.PressedOK = true;
  accept();
}

// accept, reject and the close button all end up here, so ForceAllowOK counts for one showing,
// however it ends.
void FilterDialog::done(int result) {
  fields_.ForceAllowOK = false;
  QDialog::done(result);
}

// Returning true keeps the right-button release from the check box; other events, left clicks
// among them, go on to it as usual. The cast is valid because the type was tested first. A
// disabled box opens no menu.
bool FilterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chkFilterInDirIgnored && event->type() == QEvent::MouseButtonRelease &&
      chkFilterInDirIgnored->isEnabled()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      runMenu_(*mnuFIDIgnored, mouse->globalPosition().toPoint());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vostrel::gui
