/*
 * Decides what the main window shows and allows, and turns its events into changes of the
 * settings. Operations that depend on the window's state take it as an argument and test it before
 * they touch anything. The option handlers answer false when they ignored the event, so the caller
 * can tell that from a change. Both ways into the filter dialog run through one helper, which
 * keeps an empty filter from staying in use.
 */
#include "app/MainWindowModel.h"

#include <charconv>

#include "blacklist/BlackList.h"
#include "shared/Version.h"

namespace vostrel {

void ApplyNamingMode(MainWindowModel& window, AppSettings& settings) {
  const bool altNames = settings.UseAltNames;
  window.Title = altNames ? "Vostrel | AltNames" : "Vostrel";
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

// Searching is the one difference from CommandsEnabled: options may still change while keys are
// being searched for, but the file commands wait.
bool OptionsEnabled(GuiState state) {
  return state == GuiState::GuiNoKeys || state == GuiState::GuiSearching || state == GuiState::GuiReady;
}

bool CommandsEnabled(GuiState state) { return state == GuiState::GuiNoKeys || state == GuiState::GuiReady; }

ExtendedCheck UpdateExtendedCheck(const AppSettings& s) {
  // The total to reach depends on the mode. With extra sorting, low case and the date on and the
  // rest off, 3 of 4 gives Grayed, because simple names is still off.
  const int full = s.UseAltNames ? 2 : (s.SimpleNames ? 3 : 4);
  const int on = int{s.ExtraSorting} + int{s.SimpleNames} + int{s.UANNoID} + int{s.LowCase} +
                 int{s.FixDate && !s.SimpleNames};
  if (on == 0) return ExtendedCheck::Unchecked;
  return on < full ? ExtendedCheck::Grayed : ExtendedCheck::Checked;
}

OptionControlsEnabled OptionEnabling(bool optionsEnabled, const AppSettings& s) {
  OptionControlsEnabled e;
  // Options that mean nothing under alternative names hang on this one value. With UseAltNames on
  // and options allowed, the filter box, the extended box, UANNoID and LowCase stay enabled, and
  // the filter button too if UseFilter is on.
  const bool normal = optionsEnabled && !s.UseAltNames;
  e.SelectElapsing = normal;
  e.ElapsingRange = normal && s.SelectElapsing;
  e.UseFilter = optionsEnabled;
  e.UseFilterButton = optionsEnabled && s.UseFilter;
  e.Extended = optionsEnabled;
  e.ExtraSorting = normal;
  e.SimpleNames = normal;
  e.FixDate = normal && !s.SimpleNames;
  e.UANNoID = optionsEnabled && s.UseAltNames;
  e.LowCase = optionsEnabled;
  return e;
}

std::string ElapsingRangeText(std::int16_t days) { return std::to_string(days) + " дней"; }

std::int16_t ElapsingRangeFromText(std::string_view entry) {
  const std::size_t blank = entry.find(' ');
  if (blank == std::string_view::npos) return 100;
  std::int16_t days = 0;
  const char* first = entry.data();
  const char* last = entry.data() + blank;
  // Parsing must end exactly at the blank: "365 дней" gives 365, while "36x дней" stops early and
  // gives 100. A number too large for 16 bits sets ec and gives 100 as well.
  auto [end, ec] = std::from_chars(first, last, days);
  if (ec != std::errc{} || end != last || days == 0) return 100;
  return days;
}

bool FilterHasCriterion(const KeyFilter& filter) { return !FiltersEqual(filter, EmptyFilter, false); }

BlackListSaveFormat SaveFormatOfFilter(int filterIndex) {
  // An index other than 2 falls back to text.
  return filterIndex == 2 ? BlackListSaveFormat::Binary : BlackListSaveFormat::Text;
}

void SaveBlackListAs(BlackList& list, const std::filesystem::path& target, int filterIndex) {
  switch (SaveFormatOfFilter(filterIndex)) {
    case BlackListSaveFormat::Binary: list.SaveBlackListAsBinary(target); break;
    case BlackListSaveFormat::Text: list.SaveBlackListAsText(target); break;
  }
}

bool MainWindowModel::OptionEventsAllowed(GuiState state) const {
  return OptionsEnabled(state) && AllowOptionEvents;
}

bool MainWindowModel::ClickSelectElapsing(GuiState state, AppSettings& settings, bool ticked) const {
  if (!OptionEventsAllowed(state)) return false;
  settings.SelectElapsing = ticked;
  return true;
}

bool MainWindowModel::ChooseElapsingRange(GuiState state, AppSettings& settings,
                                          std::string_view entry) const {
  if (!OptionEventsAllowed(state)) return false;
  settings.ElapsingRange = ElapsingRangeFromText(entry);
  return true;
}

namespace {

// The dialog, and the rule that outlives it: a filter without any
// criterion is never left switched on. Answers whether OK closed it.
bool RunFilterDialog(AppSettings& settings, const FilterDialogRunner& runDialog, bool forceAllowOK) {
  const bool pressedOK = runDialog(forceAllowOK);
  // Tested after Cancel as well as OK, since the rule concerns the filter as it now stands, not
  // how the dialog was closed.
  if (!FilterHasCriterion(settings.Filter)) settings.UseFilter = false;
  return pressedOK;
}

}  // namespace

bool MainWindowModel::ClickUseFilter(GuiState state, AppSettings& settings, bool ticked,
                                     const FilterDialogRunner& runDialog) {
  if (!OptionEventsAllowed(state)) return false;
  // The window unticks the box again below: that is no click of the user.
  const ScopedFlag quiet = QuietOptionEvents();
  settings.UseFilter = ticked;
  // Unticking needs no dialog and leaves the criteria in settings.Filter, so ticking again later
  // can accept them unchanged.
  if (!ticked) return true;
  // A filter with any criterion set already may be accepted unchanged.
  const bool pressedOK = RunFilterDialog(settings, runDialog, FilterHasCriterion(settings.Filter));
  // The filter is in use only once the user confirmed it with OK.
  if (!pressedOK) settings.UseFilter = false;
  return true;
}

bool MainWindowModel::ClickUseFilterButton(GuiState state, AppSettings& settings,
                                           const FilterDialogRunner& runDialog) {
  // Only the state is tested here, not AllowOptionEvents, which guards the controls whose values
  // the window sets itself.
  if (!OptionsEnabled(state)) return false;
  // The answer is dropped: Cancel leaves UseFilter on as long as the filter has a criterion,
  // unlike in ClickUseFilter.
  RunFilterDialog(settings, runDialog, false);
  return true;
}

StartAction StartButtonAction(GuiState state) {
  switch (state) {
    case GuiState::GuiNoKeys: return StartAction::ChooseFolder;
    case GuiState::GuiSearching: return StartAction::AskStopScan;
    case GuiState::GuiReady: return StartAction::RunSorting;
    // States without an action of their own, GuiLoading among them, make the button do nothing.
    default: return StartAction::None;
  }
}

void AskStopScan(UserInterface& ui, bool& stopRequested) {
  // The flag is only ever raised here; answering No leaves it as it was and does not withdraw an
  // earlier request.
  if (ui.Show(MessageIcon::Question, MessageButtons::YesNo, 2,
              {"Вы действительно хотите прервать поиск ключей?"}) == MessageAnswer::Yes)
    stopRequested = true;
}

std::vector<std::string> AboutLines() {
  return {std::string(ProgramTitle),
          "",
          "Наводит порядок в папке с файлами-ключами:",
          "читает каждый ключ и раскладывает копии по состояниям",
          "под понятными именами. Исходная папка не меняется.",
          "",
          "Программа распространяется бесплатно.",
          "Пользуйтесь с удовольствием!"};
}

}  // namespace vostrel
