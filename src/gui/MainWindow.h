#pragma once
// frmVostrel: the program's one main window. It draws what the engine's
// state says and forwards the user's actions to the engine's operations.
#include <QMainWindow>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/FilterDialog.h"
#include "shared/UserInterface.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMimeData;
class QDragMoveEvent;
class QPushButton;
class QTimer;

namespace vostrel {
struct Program;
}

namespace vostrel::gui {

class GuiUserInterface;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(Program& program, GuiUserInterface& ui, QWidget* parent = nullptr);

  // The window's load: naming mode, settings, dates label, loading state.
  void Load();
  // The first activation: the loads and the scan of the start folder.
  // Later calls do nothing. False when the program must end.
  bool Activate();

  // What the engine calls through the user interface.
  void SetGuiState(GuiState state, std::int32_t keysFound);
  void RefreshProgress(std::int32_t count, std::int32_t total);
  void ForceUnload();
  void SettingsToGUI();
  void ShowDates(const std::string& text);

  // The filter dialog over the window, drops held off while it is open.
  void ShowFilter();

  GuiState CurrentGuiState() const { return guiState_; }
  bool OptionsEnabled() const;
  bool CommandsEnabled() const;

  // The controls, named as the program's documents name them.
  QLabel* lblKeysCount = nullptr;
  QGroupBox* framOptions = nullptr;
  QCheckBox* chkSelectElapsing = nullptr;
  QLabel* picKeyExpires = nullptr;
  QLabel* lblElapsingRange = nullptr;
  QComboBox* cmbElapsingRange = nullptr;
  QCheckBox* chkUseFilter = nullptr;
  QPushButton* cmdUseFilter = nullptr;
  QCheckBox* chkExtended = nullptr;
  QPushButton* cmdStart = nullptr;
  QPushButton* cmdExit = nullptr;
  QLabel* lblDates = nullptr;
  QTimer* tmrDragNDrop = nullptr;

  QMenu* mnuMain = nullptr;
  QAction* mnuMainSetTargetDir = nullptr;
  QAction* mnuMainOpenKey = nullptr;
  QAction* mnuMainUnSign = nullptr;
  QAction* mnuMainOpenBlackList = nullptr;
  QAction* mnuMainSaveBlackList = nullptr;
  QAction* mnuMainDownloadBlackList = nullptr;
  QAction* mnuMainRescan = nullptr;
  QAction* mnuMainInfo = nullptr;
  QMenu* mnuInfo = nullptr;
  QAction* mnuInfoHelp = nullptr;
  QAction* mnuInfoTips = nullptr;
  QAction* mnuInfoAbout = nullptr;
  QMenu* mnuSettingsExtended = nullptr;
  QAction* mnuSettingsExtraSorting = nullptr;
  QAction* mnuSettingsFixDate = nullptr;
  QAction* mnuSettingsSimpleNames = nullptr;
  QAction* mnuSettingsUANNoID = nullptr;
  QAction* mnuSettingsLowCase = nullptr;

  // What outlives each showing of the filter dialog.
  FilterDialogFields FilterFields;

  // The accessible description of the window's state, for screen readers.
  static QString AccessibleState(GuiState state);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  QAction* AddAction(QMenu* menu, const char* name, const QString& caption);
  void ApplyOptionEnabling();
  void UpdateExtendedCheck();
  void SetComboText(const QString& text);

  void StartClicked();
  void ChooseFolder();
  void OpenKey();
  void UnSign();
  void OpenBlackList();
  void SaveBlackList();
  void DownloadBlackList();
  void Rescan();
  void ShowEnvironment();
  void ShowAbout();
  void SelectElapsingClicked(bool ticked);
  void ElapsingRangeChosen();
  void UseFilterClicked(bool ticked);
  void UseFilterButtonClicked();
  // The filter dialog as the engine's model runs it: answers whether OK
  // closed it.
  bool RunFilterDialog(bool forceAllowOK);
  // The filter box and ">>>" as the settings say.
  void ShowUseFilter();
  void ExtendedClicked();
  void ExtendedItemToggled(QAction* item, bool& field);

  std::vector<std::filesystem::path> DraggedItems(const QMimeData* data) const;
  bool AcceptsDrag(const QMimeData* data) const;
  // Entering and moving over the window answer alike (a drag enter event
  // is a drag move event).
  void AnswerDrag(QDragMoveEvent* event) const;
  // The key picker of "Открыть ключ..." and of the signature remover.
  std::filesystem::path PickKeyFile();

  Program& program_;
  GuiUserInterface& ui_;
  GuiState guiState_ = GuiState::GuiLoading;
  std::vector<QAction*> commands_;
};

}  // namespace vostrel::gui
