#include "gui/FilterDialog.h"

namespace vostrel::gui {

void ShowFilterDialog(QWidget* owner, FilterDialogFields& fields, const FilterDialogContext& context) {
  (void)owner;
  (void)context;
  fields.ForceAllowOK = false;
}

}  // namespace vostrel::gui
