/*
 * Keeps the dialog's state in checks_ and converts it to a KeyFilter and back. FilterToGUI loads a
 * filter, the toggle and choose methods alter the marks, and GUIToFilter reads a tidied filter out
 * again. The change test, the preset marks and StoreFilter all go through GUIToFilter, so they
 * agree on what the dialog stands for. StoreFilter asks nothing itself, so ConfirmOK has to be
 * called before it.
 */
#include "filter/FilterDialogModel.h"

#include <algorithm>
#include <system_error>

#include "shared/Platform.h"
#include "shared/Text.h"
#include "shared/UserInterface.h"

namespace vostrel {

namespace {

// Bit i becomes item i: mask 9 = 1 + 8 checks items 0 and 3. Bits above the fifth have no item and
// are lost on the way back through MaskOfItems.
std::array<bool, 5> ItemsOfMask(std::int32_t mask) {
  std::array<bool, 5> items{};
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = (mask & (1 << i)) != 0;
  return items;
}

std::int32_t MaskOfItems(const std::array<bool, 5>& items) {
  std::int32_t mask = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]) mask |= 1 << i;
  }
  return mask;
}

bool AnyOf(const auto& items) {
  return std::any_of(items.begin(), items.end(), [](bool checked) { return checked; });
}

std::string NormalPattern(std::string_view text) { return UpperCase(SqueezeChar(text, U' ')); }

}  // namespace

const KeyFilter& PresetFilter(FilterPresetItem item) {
  switch (item) {
    case FilterPresetItem::Home: return PresetHome;
    case FilterPresetItem::WKS: return PresetWKS;
    case FilterPresetItem::Magazine: return PresetMagazine;
    case FilterPresetItem::Clean: return EmptyFilter;
  }
  // Reached only by a value outside the enumeration.
  return EmptyFilter;
}

// Item 1 reads "Менее 10 лицензий". An item outside the menu, negative ones included because the
// cast makes them huge, throws from at().
std::string LicCountCaption(int item) {
  if (item == 0) return "1 лицензия";
  return "Менее " + std::to_string(LicCounts.at(static_cast<std::size_t>(item))) + " лицензий";
}

FilterDialogModel::FilterDialogModel(bool selectElapsing, std::filesystem::path ignoredFolder)
    : selectElapsing_(selectElapsing), ignoredFolder_(std::move(ignoredFolder)) {}

void FilterDialogModel::FilterToGUI(const KeyFilter& filter) {
  checks_.Corp = filter.ByProductCorp;
  checks_.Home = filter.ByProductHome;
  checks_.States = ItemsOfMask(filter.ByState);
  checks_.LicTypes = ItemsOfMask(filter.ByLicType);
  // Only an exact match is checked. A count the menu does not offer, such as 20, leaves all items
  // clear, and GUIToFilter then returns the default count instead.
  for (std::size_t i = 0; i < LicCounts.size(); ++i)
    checks_.LicCountItems[i] = LicCounts[i] == filter.ByLicCount;
  // Without a key folder there is no Ignored folder to look into.
  checks_.InDirIgnored = filter.InDirIgnored && IgnoredBoxEnabled();
  // Ticking one string box unticks the other; the second one ticked wins.
  SetHasStr(filter.HasStr);
  SetHasNotStr(filter.HasNotStr);
  checks_.Text = filter.Str;
}

// Starts from a default KeyFilter, so with no count item checked ByLicCount keeps its default.
KeyFilter FilterDialogModel::GUIToFilter() const {
  KeyFilter filter;
  filter.ByProductCorp = checks_.Corp;
  filter.ByProductHome = checks_.Home;
  // A hidden elapsing item still counts: the filter keeps what it was given.
  filter.ByState = MaskOfItems(checks_.States);
  filter.ByLicType = MaskOfItems(checks_.LicTypes);
  for (std::size_t i = 0; i < LicCounts.size(); ++i) {
    if (checks_.LicCountItems[i]) {
      filter.ByLicCount = LicCounts[i];
      break;
    }
  }
  filter.InDirIgnored = checks_.InDirIgnored;
  // Squeezed first, because the two string criteria below test this result and not the raw text.
  // The pattern is kept even when neither box is ticked.
  filter.Str = SqueezeChar(checks_.Text, U' ');
  // A string criterion without a pattern would ignore every key or none.
  filter.HasStr = checks_.HasStr && !filter.Str.empty();
  filter.HasNotStr = checks_.HasNotStr && !filter.Str.empty();
  return filter;
}

bool FilterDialogModel::IsFilterChanged(const KeyFilter& inUse) const {
  // Text counts here even while no string box is ticked, unlike in PresetChecks.
  return !FiltersEqual(GUIToFilter(), inUse, true);
}

bool FilterDialogModel::OkEnabled(const KeyFilter& inUse, bool forceAllowOK) const {
  return forceAllowOK || IsFilterChanged(inUse);
}

bool FilterDialogModel::ProductCheck() const { return checks_.Corp || checks_.Home; }

// A hidden elapsing item does not tick the category box, though GUIToFilter still writes its bit.
// With only that item set and hidden, this answers false while ByState is 2.
bool FilterDialogModel::StateCheck() const {
  const auto& s = checks_.States;
  return s[StateWorked] || s[StateBlacklisted] || s[StateExpired] || s[StateOldKeyFormat] ||
         (s[StateElapsing] && selectElapsing_);
}

bool FilterDialogModel::LicTypeCheck() const { return AnyOf(checks_.LicTypes); }

bool FilterDialogModel::LicCountCheck() const { return AnyOf(checks_.LicCountItems); }

// Corp and Home exclude each other when clicked, but both may be off: a click on the checked one
// clears it and leaves neither.
void FilterDialogModel::ToggleCorp() {
  checks_.Corp = !checks_.Corp;
  checks_.Home = false;
}

void FilterDialogModel::ToggleHome() {
  checks_.Corp = false;
  checks_.Home = !checks_.Home;
}

void FilterDialogModel::ToggleState(int item) {
  bool& checked = checks_.States.at(static_cast<std::size_t>(item));
  checked = !checked;
}

// The group items leave the hidden elapsing item alone: what the user cannot
// see, a group item does not change.
void FilterDialogModel::StatesNonWorked() {
  // Gives the mask 4 + 8 + 16 = 28, or 30 when a hidden elapsing item was already set.
  checks_.States[StateWorked] = false;
  checks_.States[StateBlacklisted] = true;
  checks_.States[StateExpired] = true;
  checks_.States[StateOldKeyFormat] = true;
  if (selectElapsing_) checks_.States[StateElapsing] = false;
}

void FilterDialogModel::StatesAll() {
  // Read before fill overwrites it, then put back if the item is hidden.
  const bool elapsing = checks_.States[StateElapsing];
  checks_.States.fill(true);
  if (!selectElapsing_) checks_.States[StateElapsing] = elapsing;
}

void FilterDialogModel::StatesNothing() {
  const bool elapsing = checks_.States[StateElapsing];
  checks_.States.fill(false);
  if (!selectElapsing_) checks_.States[StateElapsing] = elapsing;
}

void FilterDialogModel::ToggleLicType(int item) {
  bool& checked = checks_.LicTypes.at(static_cast<std::size_t>(item));
  checked = !checked;
}

void FilterDialogModel::LicTypesNotCommercial() {
  checks_.LicTypes.fill(true);
  checks_.LicTypes[LicTypeCommercial] = false;
}

void FilterDialogModel::LicTypesAll() { checks_.LicTypes.fill(true); }

void FilterDialogModel::LicTypesNothing() { checks_.LicTypes.fill(false); }

void FilterDialogModel::ToggleLicCount(int item) {
  const std::size_t chosen = static_cast<std::size_t>(item);
  // The new state is worked out before fill clears the row; otherwise a second click could not
  // uncheck an item. at() also rejects a bad index before anything changes. At most one count
  // stays checked.
  const bool checked = !checks_.LicCountItems.at(chosen);
  checks_.LicCountItems.fill(false);
  checks_.LicCountItems[chosen] = checked;
}

// Unticking does not tick the other box, so both may be off.
void FilterDialogModel::SetHasStr(bool ticked) {
  checks_.HasStr = ticked;
  if (ticked) checks_.HasNotStr = false;
}

void FilterDialogModel::SetHasNotStr(bool ticked) {
  checks_.HasNotStr = ticked;
  if (ticked) checks_.HasStr = false;
}

void FilterDialogModel::ClickInDirIgnored(bool ticked, UserInterface& ui, Platform& os) {
  if (!IgnoredBoxEnabled()) return;
  checks_.InDirIgnored = ticked;
  // With an error code the folder test does not throw; a folder that cannot be examined counts as
  // missing and leads to the question.
  std::error_code error;
  if (!ticked || std::filesystem::is_directory(ignoredFolder_, error)) return;
  const MessageAnswer answer = ui.Show(MessageIcon::Question, MessageButtons::YesNo, 1,
                                       {"Подпапка Ignored не существует.", "Создать и открыть ее?"});
  // Any answer other than Yes takes back the tick set above.
  if (answer == MessageAnswer::Yes) {
    OpenIgnoredFolder(os);
  } else {
    checks_.InDirIgnored = false;
  }
}

void FilterDialogModel::OpenIgnoredFolder(Platform& os) const {
  if (!IgnoredBoxEnabled()) return;
  std::error_code error;
  if (!std::filesystem::is_directory(ignoredFolder_, error)) {
    // The outcome is judged by the second folder test and not by this call's result, so a folder
    // that something else has just created is opened too.
    std::filesystem::create_directories(ignoredFolder_, error);
    // The shell would only complain about a folder that is not there.
    if (!std::filesystem::is_directory(ignoredFolder_, error)) return;
  }
  os.ShellOpen(ignoredFolder_);
}

std::array<bool, 4> FilterDialogModel::PresetChecks() const {
  const KeyFilter shown = GUIToFilter();
  // Patterns the filter does not use do not make it another filter.
  const bool compareText = shown.HasStr || shown.HasNotStr;
  std::array<bool, 4> checks{};
  for (std::size_t i = 0; i < FilterPresetItems.size(); ++i) {
    // Each preset is compared on its own, so presets with equal criteria would all be marked.
    checks[i] = FiltersEqual(PresetFilter(FilterPresetItems[i]), shown, compareText);
  }
  return checks;
}

std::array<bool, 3> FilterDialogModel::PatternChecks() const {
  // Both sides are normalised the same way, so letter case does not matter. The raw text is
  // compared whether or not a string box is ticked.
  const std::string typed = NormalPattern(checks_.Text);
  std::array<bool, 3> checks{};
  for (std::size_t i = 0; i < SamplePatterns.size(); ++i)
    checks[i] = NormalPattern(SamplePatterns[i]) == typed;
  return checks;
}

void FilterDialogModel::ChoosePreset(FilterPresetItem item) {
  // The empty filter clears the criteria but keeps what the user typed.
  const std::string typed = checks_.Text;
  // Replaces the text as well, which is why it was copied beforehand; the other presets bring
  // their own.
  FilterToGUI(PresetFilter(item));
  if (item == FilterPresetItem::Clean) checks_.Text = typed;
}

void FilterDialogModel::ChoosePattern(int item) {
  const std::string pattern = SqueezeChar(SamplePatterns.at(static_cast<std::size_t>(item)), U' ');
  // Must come before the next two lines, as loading the empty filter resets the string boxes and
  // the text. The other samples leave the remaining criteria as they are.
  if (pattern == SerialPattern) FilterToGUI(EmptyFilter);
  SetHasNotStr(true);
  checks_.Text = pattern;
}

bool FilterDialogModel::IgnoresEveryKey() const {
  const auto& s = checks_.States;
  // While elapsing keys count as working, the other four are every state.
  const bool everyState = s[StateWorked] && s[StateBlacklisted] && s[StateExpired] && s[StateOldKeyFormat] &&
                          (s[StateElapsing] || !selectElapsing_);
  const bool everyLicType =
      std::all_of(checks_.LicTypes.begin(), checks_.LicTypes.end(), [](bool checked) { return checked; });
  // Either group is enough by itself. With the elapsing item hidden, states 1 + 4 + 8 + 16 = 29
  // already suffice; with it visible all five are needed.
  return everyState || everyLicType;
}

bool FilterDialogModel::ConfirmOK(UserInterface& ui) const {
  // An ordinary filter passes without a question.
  if (!IgnoresEveryKey()) return true;
  return ui.Show(MessageIcon::Warning, MessageButtons::YesNo, 2,
                 {"Под указанный фильтр заведомо", "подпадает любой поддерживаемый ключ.", "",
                  "Применить настройки фильтра?"}) == MessageAnswer::Yes;
}

void FilterDialogModel::StoreFilter(KeyFilter& filter, FilterPatterns& patterns) const {
  filter = GUIToFilter();
  // Compiled from the text just stored, so filter and patterns stay in step. Code that changes one
  // must renew the other.
  patterns.CompileFilterPatterns(filter.Str);
}

}  // namespace vostrel
