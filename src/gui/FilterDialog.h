#pragma once
// frmFilter: the modal dialog in which the user edits the filter in use.
// Each showing builds the dialog afresh; what outlives it (ForceAllowOK,
// PressedOK) lives in FilterDialogFields, which the main window keeps.
#include <QDialog>
#include <filesystem>

#include "filter/Filter.h"
#include "settings/AppSettings.h"
#include "shared/Platform.h"
#include "shared/UserInterface.h"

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

}  // namespace vostrel::gui
