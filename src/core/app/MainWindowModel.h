#pragma once
// The engine's model of the main window: its own fields and every decision
// that does not need a screen. The Program owns the one MainWindowModel;
// the desktop window draws what it says and forwards its events to the
// operations here.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ScopedFlag.h"
#include "app/WindowTexts.h"
#include "filter/Filter.h"
#include "settings/AppSettings.h"
#include "shared/UserInterface.h"

namespace vostrel {

class BlackList;

// Which items of the popup menu "Расширенные" the window shows; fixed when
// the window loads, by the naming mode.
struct ExtendedItemsShown {
  bool ExtraSorting = true;
  bool FixDate = true;
  bool SimpleNames = true;
  bool UANNoID = false;
  bool LowCase = true;
};

// Runs the filter dialog modally over the window. forceAllowOK lets the
// user accept the filter unchanged; the answer says whether the dialog was
// closed with OK.
using FilterDialogRunner = std::function<bool(bool forceAllowOK)>;

// The filters of the black-list save picker, and what each one saves: the
// filter the user left selected decides, not the name typed.
inline constexpr std::string_view BlackListSaveFilters = "Текстовый|*.txt|Бинарный|*.lst";
enum class BlackListSaveFormat { Text, Binary };
BlackListSaveFormat SaveFormatOfFilter(int filterIndex);
// Saves the list in use to the target the picker gave, in the format of
// the filter left selected.
void SaveBlackListAs(BlackList& list, const std::filesystem::path& target, int filterIndex);

struct MainWindowModel {
  // Set by the window's load.
  std::string Title = "Vostrel";
  ExtendedItemsShown ExtendedItems;

  // Option handlers act only while this is on: off until the first
  // activation, so that the controls ignore clicks while the program loads.
  bool AllowOptionEvents = false;
  // Ask about a clock behind the black list; once answered No, never again.
  bool WarnAboutDate = true;
  // The window is closed by the program itself: no busy question.
  bool ForcedClose = false;
  // Only the first activation loads anything.
  bool FirstActivation = true;
  // An accepted drop waiting for the timer; empty when none waits.
  std::filesystem::path PendingDrop;
  // Off while a command's dialog is open or a drop is handled.
  bool DropReady = true;
  // The download link offered last (1 to 4; 0 before the first), and the
  // link itself with its scheme.
  std::int32_t LastLinkIndex = 0;
  std::string LastLink;
  // The run's percentage on the start button (LastPercentText,
  // PercentRepeats).
  PercentDisplay Percent;

  // Drops wait while a command's dialog is open or a drop is handled.
  ScopedFlag HoldDrops() { return ScopedFlag(DropReady, false); }
  // The option handlers' own changes to the controls raise events that
  // must not count as the user's.
  ScopedFlag QuietOptionEvents() { return ScopedFlag(AllowOptionEvents, false); }
  // Whether an option control's event is the user's and may act: options
  // are allowed in the state and the window is not setting them itself.
  bool OptionEventsAllowed(GuiState state) const;

  // "Выделять заканчивающиеся ключи" ticked or unticked; the choice of an
  // entry of the elapsing range list. False when the event was ignored.
  bool ClickSelectElapsing(GuiState state, AppSettings& settings, bool ticked) const;
  bool ChooseElapsingRange(GuiState state, AppSettings& settings, std::string_view entry) const;

  // "Игнорировать ненужные ключи" ticked or unticked, by whatever means.
  // Ticking opens the filter dialog, which may be accepted unchanged when
  // the filter has a criterion already; the filter is in use only once the
  // user confirmed it with OK, and an empty filter is never left on. False
  // when the event was ignored; settings.UseFilter says what the box must
  // show.
  bool ClickUseFilter(GuiState state, AppSettings& settings, bool ticked,
                      const FilterDialogRunner& runDialog);
  // ">>>": the filter dialog; an empty filter switches the filter off.
  bool ClickUseFilterButton(GuiState state, AppSettings& settings, const FilterDialogRunner& runDialog);
};

// The naming mode, applied once when the window loads: the title, the
// options the alternative naming mode forces off, and which extended items
// the window shows.
void ApplyNamingMode(MainWindowModel& window, AppSettings& settings);

// What a window state allows: the option controls and the start button;
// the file commands and drops.
bool OptionsEnabled(GuiState state);
bool CommandsEnabled(GuiState state);

// The three states of the check box "Расширенные".
enum class ExtendedCheck { Unchecked, Grayed, Checked };

// Unticked when no extended option is on, ticked when every option the
// current naming mode lets the user change is on, greyed in between. The
// date option does not count while simple names make it void.
ExtendedCheck UpdateExtendedCheck(const AppSettings& settings);

// Which option controls and extended items are enabled, by whether the
// state allows options at all and by the settings (the ticks of the two
// check boxes mirror SelectElapsing and UseFilter).
struct OptionControlsEnabled {
  bool SelectElapsing = false;
  bool ElapsingRange = false;  // the label and the drop-down list
  bool UseFilter = false;
  bool UseFilterButton = false;
  bool Extended = false;
  bool ExtraSorting = false;
  bool SimpleNames = false;
  bool FixDate = false;
  bool UANNoID = false;
  bool LowCase = false;
};
OptionControlsEnabled OptionEnabling(bool optionsEnabled, const AppSettings& settings);

// The entries of the elapsing range list, in days.
inline constexpr std::array<std::int16_t, 5> ElapsingRanges = {10, 30, 90, 100, 365};
// "100 дней": the entry of a number of days.
std::string ElapsingRangeText(std::int16_t days);
// The days of a chosen entry: the number before its first blank; 100 when
// there is no blank, no number, or 0.
std::int16_t ElapsingRangeFromText(std::string_view entry);

// Whether the filter dialog opened by ticking "use the filter" may be
// accepted unchanged: a filter with any criterion is set already.
bool FilterHasCriterion(const KeyFilter& filter);

// What the start button does in a state.
enum class StartAction { None, ChooseFolder, AskStopScan, RunSorting };
StartAction StartButtonAction(GuiState state);

// The question of the start button while searching. Yes sets the one
// signal the scan polls; the scan then ends at its next step.
void AskStopScan(UserInterface& ui, bool& stopRequested);

// The about box: the program's name and version, what it does, and two
// closing lines.
std::vector<std::string> AboutLines();

}  // namespace vostrel
