/*
 * Maps the naming mode and the window's state to the title, the items shown and what the user may
 * do, keeping no state of its own.
 */
#include "app/MainWindow.h"

namespace vostrel {

void ApplyNamingMode(MainWindowFields& window, AppSettings& settings) {
  const bool altNames = settings.UseAltNames;
  window.Title = altNames ? "Vostrel | AltNames" : "Vostrel";
  // The options are switched off in the settings themselves; a later call with UseAltNames off
  // does not bring them back.
  if (altNames) {
    // Names by product ID: the state, the date and the name options have
    // nothing to act on.
    settings.SelectElapsing = false;
    settings.ExtraSorting = false;
    settings.FixDate = false;
    settings.SimpleNames = false;
  }
  window.ExtendedItems.ExtraSorting = !altNames;
  window.ExtendedItems.FixDate = !altNames;
  window.ExtendedItems.SimpleNames = !altNames;
  window.ExtendedItems.UANNoID = altNames;
  window.ExtendedItems.LowCase = true;
}

bool OptionsEnabled(GuiState state) {
  return state == GuiState::GuiNoKeys || state == GuiState::GuiSearching || state == GuiState::GuiReady;
}

bool CommandsEnabled(GuiState state) { return state == GuiState::GuiNoKeys || state == GuiState::GuiReady; }

ExtendedCheck UpdateExtendedCheck(const AppSettings& s) {
  // Simple names void the date option: with them, extra sorting and low case on, 3 of 3 gives
  // Checked.
  const int full = s.UseAltNames ? 2 : (s.SimpleNames ? 3 : 4);
  const int on = int{s.ExtraSorting} + int{s.SimpleNames} + int{s.UANNoID} + int{s.LowCase} +
                 int{s.FixDate && !s.SimpleNames};
  if (on == 0) return ExtendedCheck::Unchecked;
  return on < full ? ExtendedCheck::Grayed : ExtendedCheck::Checked;
}

}  // namespace vostrel
