/*
 * The new state is stored before the window hears of it, so code run during the yield already
 * reads it.
 */
#include "shared/Progress.h"

namespace vostrel {

void Progress::SetGuiState(GuiState state, std::int32_t keysFound) {
  if (MainWindowClosing) return;
  state_ = state;
  ui_.SetGuiState(state, keysFound);
  ui_.Yield();
}

void Progress::RefreshProgress(std::int32_t count, std::int32_t total) {
  if (MainWindowClosing) return;
  ui_.RefreshProgress(count, total);
  ui_.Yield();
}

}  // namespace vostrel
