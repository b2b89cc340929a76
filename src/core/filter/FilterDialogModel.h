#pragma once
// Everything the filter dialog decides without a screen: the check marks of
// its menus and the ticks of its boxes, how they turn into a KeyFilter and
// back, which preset the ">" menu marks, and the questions the dialog asks.
// The window only draws this state and forwards the user's actions to it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "filter/Filter.h"
#include "filter/KeyFilter.h"

namespace vostrel {

class Platform;
class UserInterface;

// The licence counts of the count menu, top to bottom. The first item reads
// "1 лицензия": it ignores single-licence keys, so it asks for at least 2.
inline constexpr std::array<std::int32_t, 6> LicCounts{2, 10, 50, 100, 500, 1000};

// Items of the state menu and of the licence-type menu, top to bottom; item
// i stands for the mask bit 2^i of ByState or ByLicType.
inline constexpr int StateWorked = 0;
inline constexpr int StateElapsing = 1;
inline constexpr int StateBlacklisted = 2;
inline constexpr int StateExpired = 3;
inline constexpr int StateOldKeyFormat = 4;
inline constexpr int LicTypeCommercial = 0;
inline constexpr int LicTypeBeta = 1;
inline constexpr int LicTypeTrial = 2;
inline constexpr int LicTypeNfr = 3;
inline constexpr int LicTypeOem = 4;

// The filters of the ">" menu, top to bottom.
enum class FilterPresetItem { Home, WKS, Magazine, Clean };
inline constexpr std::array<FilterPresetItem, 4> FilterPresetItems{
    FilterPresetItem::Home, FilterPresetItem::WKS, FilterPresetItem::Magazine, FilterPresetItem::Clean};
const KeyFilter& PresetFilter(FilterPresetItem item);

// The sample patterns of the ">" menu, as the menu shows them.
inline constexpr std::array<std::string_view, 3> SamplePatterns{"KAV[678][_!] KIS[678][_!]",
                                                                "KAV#WKS[_!] KAV#FS[_!]", "####-###"};
// A pattern shaped like a serial number looks for one key, so choosing it
// drops every other criterion.
inline constexpr std::string_view SerialPattern = "####-###";

// The caption of the count menu's item (0 to 5).
std::string LicCountCaption(int item);

// The check marks and ticks the dialog shows. The four category boxes are
// not here: each shows only whether its menu has anything checked.
struct FilterDialogChecks {
  bool Corp = false;
  bool Home = false;
  std::array<bool, 5> States{};
  std::array<bool, 5> LicTypes{};
  std::array<bool, 6> LicCountItems{};
  bool InDirIgnored = false;
  bool HasStr = false;
  bool HasNotStr = false;
  std::string Text;  // the text box as typed
};

class FilterDialogModel {
 public:
  // selectElapsing: whether elapsing keys are a state of their own, which
  // shows or hides that menu item. ignoredFolder: the key folder's
  // sub-folder "Ignored", empty when no key folder is known.
  FilterDialogModel(bool selectElapsing, std::filesystem::path ignoredFolder);

  const FilterDialogChecks& Checks() const { return checks_; }
  bool ElapsingVisible() const { return selectElapsing_; }
  bool IgnoredBoxEnabled() const { return !ignoredFolder_.empty(); }

  // Shows a filter in the menus and boxes.
  void FilterToGUI(const KeyFilter& filter);
  // The filter the menus and boxes stand for.
  KeyFilter GUIToFilter() const;
  // Whether the dialog now shows another filter than the one in use.
  bool IsFilterChanged(const KeyFilter& inUse) const;
  bool OkEnabled(const KeyFilter& inUse, bool forceAllowOK) const;
  bool TextEnabled() const { return checks_.HasStr || checks_.HasNotStr; }

  // Whether each category box is ticked, from its menu.
  bool ProductCheck() const;
  bool StateCheck() const;
  bool LicTypeCheck() const;
  bool LicCountCheck() const;

  // The items of the category menus.
  void ToggleCorp();
  void ToggleHome();
  void ToggleState(int item);
  void StatesNonWorked();
  void StatesAll();
  void StatesNothing();
  void ToggleLicType(int item);
  void LicTypesNotCommercial();
  void LicTypesAll();
  void LicTypesNothing();
  void ToggleLicCount(int item);

  // The string boxes exclude each other.
  void SetHasStr(bool ticked);
  void SetHasNotStr(bool ticked);
  void SetText(std::string text) { checks_.Text = std::move(text); }

  // The user ticked or unticked the Ignored box. Ticking it while the
  // folder is missing asks whether to create and open it; No unticks it.
  void ClickInDirIgnored(bool ticked, UserInterface& ui, Platform& os);
  // Creates the Ignored folder when it is missing and opens it in the
  // file browser. Nothing without a key folder; failures are not reported.
  void OpenIgnoredFolder(Platform& os) const;

  // Which items of the ">" menu carry a check mark.
  std::array<bool, 4> PresetChecks() const;
  std::array<bool, 3> PatternChecks() const;
  void ChoosePreset(FilterPresetItem item);
  void ChoosePattern(int item);

  // Whether the filter ignores every supported key whatever else it says:
  // every state or every licence type is checked.
  bool IgnoresEveryKey() const;
  // Asks before storing a filter that ignores every key; true when the
  // filter is to be stored.
  bool ConfirmOK(UserInterface& ui) const;
  // Stores the dialog's filter as the filter in use, with its patterns.
  void StoreFilter(KeyFilter& filter, FilterPatterns& patterns) const;

 private:
  bool selectElapsing_;
  std::filesystem::path ignoredFolder_;
  FilterDialogChecks checks_;
};

}  // namespace vostrel
