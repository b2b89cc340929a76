#include "app/MainWindow.h"

namespace vostrel {

bool OptionsEnabled(GuiState state) {
  return state == GuiState::GuiNoKeys || state == GuiState::GuiSearching || state == GuiState::GuiReady;
}

bool CommandsEnabled(GuiState state) { return state == GuiState::GuiNoKeys || state == GuiState::GuiReady; }

ExtendedCheck UpdateExtendedCheck(const AppSettings& s) {
  const int full = s.UseAltNames ? 2 : (s.SimpleNames ? 3 : 4);
  const int on = int{s.ExtraSorting} + int{s.SimpleNames} + int{s.UANNoID} + int{s.LowCase} +
                 int{s.FixDate && !s.SimpleNames};
  if (on == 0) return ExtendedCheck::Unchecked;
  return on < full ? ExtendedCheck::Grayed : ExtendedCheck::Checked;
}

}  // namespace vostrel
