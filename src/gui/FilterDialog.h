#pragma once
// frmFilter: the modal dialog in which the user edits the filter in use.
// Each showing builds the dialog afresh; what outlives it (ForceAllowOK,
// PressedOK) lives in FilterDialogFields, which the main window keeps.
#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>

#include "filter/Filter.h"
#include "filter/FilterDialogModel.h"
#include "settings/AppSettings.h"
#include "shared/Platform.h"
#include "shared/UserInterface.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vostrel::gui {

struct FilterDialogFields {
  // Set by the caller before showing: OK is enabled even when nothing was
  // changed. Off again whenever the dialog closes.
  bool ForceAllowOK = false;
  // On when the dialog was closed with OK.
  bool PressedOK = false;
};

// What the dialog works on. ignoredFolder is the key folder's sub-folder
// "Ignored", empty when no key folder is known.
struct FilterDialogContext {
  AppSettings& Settings;
  FilterPatterns& Patterns;
  std::filesystem::path IgnoredFolder;
  UserInterface& Ui;
  Platform& Os;
};

// Shows frmFilter modally over owner and returns when it has closed.
void ShowFilterDialog(QWidget* owner, FilterDialogFields& fields, const FilterDialogContext& context);

// The dialog itself. ShowFilterDialog runs it modally; tests build it and
// drive it without a modal loop.
class FilterDialog : public QDialog {
  Q_OBJECT

 public:
  // Builds the controls and shows the filter in use; PressedOK goes off.
  FilterDialog(QWidget* owner, FilterDialogFields& fields, const FilterDialogContext& context);

  // How a popup menu is shown: by default it runs at the given screen point
  // until the user picks or dismisses it. Tests pick items instead.
  using MenuRunner = std::function<void(QMenu& menu, const QPoint& at)>;
  void SetMenuRunner(MenuRunner runner) { runMenu_ = std::move(runner); }

  // Every way of closing ends here: OK, Cancel, Esc, the close box.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  // Shows the model in every control. The category boxes show only whether
  // their menus have anything checked.
  void ModelToControls();
  // The ticks and check marks alone, set without raising the boxes'
  // handlers.
  void ShowChecks();
  void RefreshFilterControls();
  // A click on a category box opens its menu; the box then shows the menu
  // again, so the click alone never changes it.
  void CategoryClicked(QCheckBox* box, QMenu* menu);
  void StringBoxClicked(QCheckBox* box, bool ticked);
  void IgnoredBoxClicked(bool ticked);
  void FilterStrClicked();
  void OkClicked();
  void PatternChosen(int item);
  // A menu item of the model: runs it and shows the result.
  QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> act,
                   bool checkable = true);

  FilterDialogFields& fields_;
  FilterDialogContext context_;
  FilterDialogModel model_;
  MenuRunner runMenu_;
  // Off while the dialog sets its own boxes, so that their handlers do not
  // take the change for a click.
  bool AllowFilterEvents = false;

  QGroupBox* framFilter = nullptr;
  QCheckBox* chkFilterByProduct = nullptr;
  QCheckBox* chkFilterByState = nullptr;
  QCheckBox* chkFilterByLicType = nullptr;
  QCheckBox* chkFilterByLicCount = nullptr;
  QCheckBox* chkFilterInDirIgnored = nullptr;
  QCheckBox* chkFilterHasStr = nullptr;
  QCheckBox* chkFilterHasNotStr = nullptr;
  QLineEdit* txtFilterStr = nullptr;
  QPushButton* cmdFilterStr = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

  QMenu* mnuFilterByProduct = nullptr;
  QAction* mnuFBPCorp = nullptr;
  QAction* mnuFBPHome = nullptr;
  QMenu* mnuFilterByState = nullptr;
  QAction* mnuFBSWorked = nullptr;
  QAction* mnuFBSElapsing = nullptr;
  QAction* mnuFBSBlacklisted = nullptr;
  QAction* mnuFBSExpired = nullptr;
  QAction* mnuFBSOldKeyFormat = nullptr;
  QAction* mnuFBSNonWorked = nullptr;
  QAction* mnuFBSAll = nullptr;
  QAction* mnuFBSNothing = nullptr;
  QMenu* mnuFilterByLicType = nullptr;
  QAction* mnuFBLTCommercial = nullptr;
  QAction* mnuFBLTBeta = nullptr;
  QAction* mnuFBLTTrial = nullptr;
  QAction* mnuFBLTNFR = nullptr;
  QAction* mnuFBLTOEM = nullptr;
  QAction* mnuFBLTNotCommercial = nullptr;
  QAction* mnuFBLTAll = nullptr;
  QAction* mnuFBLTNotnig = nullptr;
  QMenu* mnuFilterByLicCount = nullptr;
  std::array<QAction*, 6> mnuFBLC{};  // items 1 to 6 of the menu
  QMenu* mnuFIDIgnored = nullptr;
  QAction* mnuFIDIgnoredOpen = nullptr;
  QMenu* mnuFilter = nullptr;
  QAction* mnuFilterHome = nullptr;
  QAction* mnuFilterWKS = nullptr;
  QAction* mnuFilterMagazine = nullptr;
  QAction* mnuFilterClean = nullptr;
  QMenu* mnuFilterStr = nullptr;
  std::array<QAction*, 3> mnuFilterStrSub{};
  QAction* mnuFilterHelp = nullptr;
  QAction* mnuFilterShortNames = nullptr;
};

}  // namespace vostrel::gui
