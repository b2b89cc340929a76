/*
 * Checks the model behind the key filter dialog without a real window. A KeyFilter goes in through
 * FilterToGUI, setters, toggles and menu choices then alter the model's own state, and GUIToFilter
 * or StoreFilter turns that state back into a filter. The tests compare the filter read back, the
 * ticks the model reports and its answers on whether OK is available. Questions to the user and
 * the opening of folders go through FakeUi and FakePlatform, which record them, so a test can also
 * prove that nothing was asked or opened. Where the Ignored folder is really created, it lies
 * below a TempDir.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "filter/Filter.h"
#include "filter/FilterDialogModel.h"
#include "filter/KeyFilter.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using test::FakeUi;
using test::TempDir;

// A default that is not empty: with an empty folder path the model switches the Ignored box off,
// and a filter with InDirIgnored set would not survive the round trip. Tests that create the
// folder pass a path of their own.
const fs::path SomeIgnoredFolder = fs::path("/K") / "Ignored";

// Builds a model as a freshly opened dialog would have it: constructed first, then filled from the
// filter. Tests change the returned model and read it again, so whatever differs from the filter
// passed in comes from their own steps.
FilterDialogModel Shown(const KeyFilter& filter, bool selectElapsing = true,
                        fs::path ignoredFolder = SomeIgnoredFolder) {
  FilterDialogModel model(selectElapsing, std::move(ignoredFolder));
  model.FilterToGUI(filter);
  return model;
}

// ---------------------------------------------------------------- showing and reading back

TEST(FilterDialogModel, ShowsTheHomePresetAsItsBoxesAndMenus) {
  // The first three menus each have a box of their own, ticked when something in the menu is
  // picked. Here no product and no licence count is set, so those two boxes stay clear while the
  // state and type boxes are ticked.
  const FilterDialogModel model = Shown(PresetHome);
  EXPECT_FALSE(model.ProductCheck());
  EXPECT_TRUE(model.StateCheck());
  EXPECT_TRUE(model.LicTypeCheck());
  EXPECT_FALSE(model.LicCountCheck());
  const FilterDialogChecks& c = model.Checks();
  EXPECT_EQ(c.States, (std::array<bool, 5>{false, false, true, true, true}));
  EXPECT_EQ(c.LicTypes, (std::array<bool, 5>{false, true, true, true, true}));
  EXPECT_FALSE(c.InDirIgnored);
  EXPECT_FALSE(c.HasStr);
  EXPECT_TRUE(c.HasNotStr);
  EXPECT_EQ(c.Text, "KAV[678][_!] KIS[678][_!]");
  EXPECT_TRUE(model.TextEnabled());
  // Nothing changed yet: OK only when the caller forces it.
  EXPECT_FALSE(model.OkEnabled(PresetHome, false));
  EXPECT_TRUE(model.OkEnabled(PresetHome, true));
}

// Showing a filter and reading it back must lose nothing. Otherwise a dialog just opened would
// count as changed and offer OK before the user touched it. The list mixes presets with filters
// that set a product, a count, a mask or a string criterion.
TEST(FilterDialogModel, ReadsBackEveryFilterItShows) {
  const KeyFilter filters[] = {
      EmptyFilter,
      PresetHome,
      PresetWKS,
      PresetMagazine,
      {.ByProductCorp = true, .ByLicCount = 2, .Str = ""},
      {.ByProductHome = true, .ByState = 2, .ByLicCount = 1000, .InDirIgnored = true, .Str = ""},
      {.ByLicType = 31, .ByLicCount = 50, .HasStr = true, .Str = "NFR_*"},
  };
  for (const KeyFilter& filter : filters) {
    SCOPED_TRACE(filter.Str + " state " + std::to_string(filter.ByState));
    // Both settings matter for the filter with state 2: that is the elapsing state, which has no
    // visible item when selectElapsing is false and must still come back.
    for (bool selectElapsing : {true, false}) {
      const FilterDialogModel model = Shown(filter, selectElapsing);
      EXPECT_TRUE(FiltersEqual(model.GUIToFilter(), filter, true));
      EXPECT_FALSE(model.IsFilterChanged(filter));
    }
  }
}

// Squeezing removes blanks at both ends and turns inner runs into one blank, so "  KAV  KIS " is
// stored as "KAV KIS". If nothing is left, GUIToFilter also drops the string criterion, since
// there would be no pattern to compare with.
TEST(FilterDialogModel, StoresThePatternTextSqueezedAndDropsStringCriteriaWithoutOne) {
  struct Case {
    const char* typed;
    const char* str;
    bool hasNotStr;
  };
  const Case cases[] = {
      {"", "", false},       {"     ", "", false}, {"  KAV  KIS ", "KAV KIS", true},
      {"A  B", "A B", true}, {"A  ", "A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    // The Home preset has the HasNotStr box ticked, so a false HasNotStr in the result can only
    // come from the blank text.
    FilterDialogModel model = Shown(PresetHome);
    model.SetText(c.typed);
    const KeyFilter read = model.GUIToFilter();
    EXPECT_EQ(read.Str, c.str);
    EXPECT_EQ(read.HasNotStr, c.hasNotStr);
    EXPECT_FALSE(read.HasStr);
  }
  // The text box shows both string boxes unticked still as ticked; only
  // the filter drops them.
  FilterDialogModel model = Shown(PresetHome);
  model.SetText(" ");
  EXPECT_TRUE(model.Checks().HasNotStr);
}

// The comparison is made on the filter that would be stored, not on the clicks made. Typing the
// same patterns in another letter case or with extra blanks is no change, and neither is a toggle
// that is undone. OkEnabled without force must give the same answer as IsFilterChanged.
TEST(FilterDialogModel, TellsAChangeOnlyWhenTheFilterDiffers) {
  struct Case {
    const char* name;
    std::function<void(FilterDialogModel&)> change;
    bool changed;
  };
  const Case cases[] = {
      {"nothing", [](FilterDialogModel&) {}, false},
      {"letter case of the text", [](FilterDialogModel& m) { m.SetText("kav[678][_!] kis[678][_!]"); },
       false},
      {"blanks around the text", [](FilterDialogModel& m) { m.SetText("  KAV[678][_!]  KIS[678][_!] "); },
       false},
      {"another pattern", [](FilterDialogModel& m) { m.SetText("KAV[678][_!]"); }, true},
      {"a state", [](FilterDialogModel& m) { m.ToggleState(StateWorked); }, true},
      {"the string box", [](FilterDialogModel& m) { m.SetHasStr(true); }, true},
      {"toggled twice",
       [](FilterDialogModel& m) {
         m.ToggleCorp();
         m.ToggleCorp();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterDialogModel model = Shown(PresetHome);
    c.change(model);
    EXPECT_EQ(model.IsFilterChanged(PresetHome), c.changed);
    EXPECT_EQ(model.OkEnabled(PresetHome, false), c.changed);
  }
}

// ---------------------------------------------------------------- category menus

TEST(FilterDialogModel, HidesTheElapsingStateWithoutMakingItCount) {
  struct Case {
    bool selectElapsing;
    std::int32_t byState;
    // What StateCheck must return, which counts visible items only. State 3 is 1 + 2: with 2
    // hidden, the 1 still ticks the box. State 2 alone leaves it clear.
    bool boxTicked;
  };
  const Case cases[] = {
      {true, 2, true},  {false, 2, false},  // checked but hidden: the box shows nothing picked
      {false, 3, true}, {false, 0, false}, {true, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("select elapsing " + std::to_string(c.selectElapsing) + ", state " +
                 std::to_string(c.byState));
    const FilterDialogModel model = Shown({.ByState = c.byState, .Str = ""}, c.selectElapsing);
    EXPECT_EQ(model.ElapsingVisible(), c.selectElapsing);
    EXPECT_EQ(model.StateCheck(), c.boxTicked);
    // The hidden item is kept in the filter.
    EXPECT_EQ(model.GUIToFilter().ByState, c.byState);
  }
}

// The masks are sums of bits from 1 to 16, so all five items make 31. With the elapsing item
// hidden, the group commands must leave its bit 2 as it was: StatesAll on 0 gives 31 - 2 = 29,
// StatesNothing on 31 leaves 2, and StatesNonWorked on 3 drops the 1, keeps the 2 and adds 28,
// giving 30. With the item visible the same command on 3 gives 28.
TEST(FilterDialogModel, MenuItemsSetTheMasks) {
  using Op = std::function<void(FilterDialogModel&)>;
  struct Case {
    const char* name;
    bool selectElapsing;
    std::int32_t byState;
    std::int32_t byLicType;
    Op op;
    // Both masks are checked after each operation, so a state command that touched the licence
    // types, or the reverse, would fail as well.
    std::int32_t wantState;
    std::int32_t wantLicType;
  };
  const Case cases[] = {
      {"blacklisted alone", true, 0, 0, [](auto& m) { m.ToggleState(StateBlacklisted); }, 4, 0},
      {"expired alone", true, 0, 0, [](auto& m) { m.ToggleState(StateExpired); }, 8, 0},
      {"toggle off", true, 12, 0, [](auto& m) { m.ToggleState(StateBlacklisted); }, 8, 0},
      {"non-working", true, 3, 0, [](auto& m) { m.StatesNonWorked(); }, 28, 0},
      {"non-working, elapsing hidden", false, 3, 0, [](auto& m) { m.StatesNonWorked(); }, 30, 0},
      {"all", true, 0, 0, [](auto& m) { m.StatesAll(); }, 31, 0},
      {"all, elapsing hidden", false, 0, 0, [](auto& m) { m.StatesAll(); }, 29, 0},
      {"nothing", true, 31, 0, [](auto& m) { m.StatesNothing(); }, 0, 0},
      {"nothing, elapsing hidden", false, 31, 0, [](auto& m) { m.StatesNothing(); }, 2, 0},
      {"trial alone", true, 0, 0, [](auto& m) { m.ToggleLicType(LicTypeTrial); }, 0, 4},
      {"not commercial", true, 0, 1, [](auto& m) { m.LicTypesNotCommercial(); }, 0, 30},
      {"all types", true, 0, 2, [](auto& m) { m.LicTypesAll(); }, 0, 31},
      {"no type", true, 0, 31, [](auto& m) { m.LicTypesNothing(); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterDialogModel model =
        Shown({.ByState = c.byState, .ByLicType = c.byLicType, .Str = ""}, c.selectElapsing);
    c.op(model);
    const KeyFilter read = model.GUIToFilter();
    EXPECT_EQ(read.ByState, c.wantState);
    EXPECT_EQ(read.ByLicType, c.wantLicType);
  }
}

// Choosing one product clears the other, so the filter never asks for both at once here. Toggling
// the chosen one again leaves no product at all, and the box goes clear.
TEST(FilterDialogModel, ProductItemsExcludeEachOther) {
  FilterDialogModel model = Shown(EmptyFilter);
  model.ToggleCorp();
  EXPECT_TRUE(model.GUIToFilter().ByProductCorp);
  model.ToggleHome();
  EXPECT_FALSE(model.GUIToFilter().ByProductCorp);
  EXPECT_TRUE(model.GUIToFilter().ByProductHome);
  model.ToggleHome();
  EXPECT_FALSE(model.ProductCheck());
}

// Menu items are addressed by index while the filter stores a number: index 0 stores 2 and index 4
// stores 500. The number works as an upper bound that is itself left out, which is why the item
// storing 2 is captioned as one licence. Zero means no count criterion.
TEST(FilterDialogModel, LicenceCountItemsExcludeEachOther) {
  EXPECT_EQ(LicCountCaption(0), "1 лицензия");
  EXPECT_EQ(LicCountCaption(1), "Менее 10 лицензий");
  EXPECT_EQ(LicCountCaption(5), "Менее 1000 лицензий");

  FilterDialogModel model = Shown(EmptyFilter);
  model.ToggleLicCount(0);
  EXPECT_EQ(model.GUIToFilter().ByLicCount, 2);
  model.ToggleLicCount(4);
  EXPECT_EQ(model.GUIToFilter().ByLicCount, 500);
  EXPECT_EQ(model.Checks().LicCountItems, (std::array<bool, 6>{false, false, false, false, true, false}));
  // Toggling the item that is already checked clears the criterion instead of setting it again.
  model.ToggleLicCount(4);
  EXPECT_EQ(model.GUIToFilter().ByLicCount, 0);
  EXPECT_FALSE(model.LicCountCheck());
  // A count the menu does not offer checks nothing.
  EXPECT_FALSE(Shown({.ByLicCount = 7, .Str = ""}).LicCountCheck());
}

// Ticking one string box unticks the other, but unticking does not bring the other back. After
// SetHasStr(false) both are off, so the text has no use and its box is disabled.
TEST(FilterDialogModel, StringBoxesExcludeEachOther) {
  FilterDialogModel model = Shown(PresetHome);
  model.SetHasStr(true);
  EXPECT_TRUE(model.Checks().HasStr);
  EXPECT_FALSE(model.Checks().HasNotStr);
  model.SetHasStr(false);
  EXPECT_FALSE(model.TextEnabled());
  model.SetHasNotStr(true);
  EXPECT_FALSE(model.Checks().HasStr);
  // A record with both on, which the dialog never stores, shows the second.
  const FilterDialogModel both = Shown({.HasStr = true, .HasNotStr = true, .Str = "X"});
  EXPECT_FALSE(both.Checks().HasStr);
  EXPECT_TRUE(both.Checks().HasNotStr);
}

// ---------------------------------------------------------------- the ">" menu

TEST(FilterDialogModel, MarksThePresetTheDialogShows) {
  using Op = std::function<void(FilterDialogModel&)>;
  struct Case {
    const char* name;
    KeyFilter shown;
    Op op;
    std::array<bool, 4> presets;  // Home, WKS, Magazine, Clean
  };
  const Case cases[] = {
      {"home", PresetHome, [](auto&) {}, {true, false, false, false}},
      {"wks", PresetWKS, [](auto&) {}, {false, true, false, false}},
      {"magazine", PresetMagazine, [](auto&) {}, {false, false, true, false}},
      {"empty", EmptyFilter, [](auto&) {}, {false, false, false, true}},
      {"home in other case",
       PresetHome,
       [](auto& m) { m.SetText("kav[678][_!]  kis[678][_!]"); },
       {true, false, false, false}},
      // Home's criteria with WKS patterns: the text decides.
      {"wks text",
       PresetHome,
       [](auto& m) { m.SetText("KAV#WKS[_!] KAV#FS[_!]"); },
       {false, true, false, false}},
      {"home plus a count", PresetHome, [](auto& m) { m.ToggleLicCount(0); }, {false, false, false, false}},
      // Without a string criterion the text is not compared.
      {"cleaned",
       PresetHome,
       [](auto& m) { m.ChoosePreset(FilterPresetItem::Clean); },
       {false, false, false, true}},
      {"typed, unused", EmptyFilter, [](auto& m) { m.SetText("ABC"); }, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterDialogModel model = Shown(c.shown);
    c.op(model);
    EXPECT_EQ(model.PresetChecks(), c.presets);
  }
}

// Magazine must overwrite the product, count and folder criteria set at the start. Clean resets
// the criteria too but leaves the typed text in place, both in the box and in the filter read
// back.
TEST(FilterDialogModel, PresetsReplaceTheCriteriaAndTheEmptyOneKeepsTheText) {
  FilterDialogModel model = Shown({.ByProductCorp = true, .ByLicCount = 10, .InDirIgnored = true, .Str = ""});
  model.ChoosePreset(FilterPresetItem::Magazine);
  EXPECT_TRUE(FiltersEqual(model.GUIToFilter(), PresetMagazine, true));

  // Ticks a string box first, so that Clean has something to untick.
  model.SetHasStr(true);
  model.SetText("typed");
  model.ChoosePreset(FilterPresetItem::Clean);
  EXPECT_EQ(model.Checks().Text, "typed");
  EXPECT_FALSE(model.Checks().HasStr);
  EXPECT_FALSE(model.Checks().HasNotStr);
  EXPECT_TRUE(FiltersEqual(model.GUIToFilter(), {.Str = "typed"}, true));
}

// The typed text is squeezed and compared without regard to letter case, but must match a whole
// sample: "####-##" is one character short of "####-###" and marks nothing. Unlike the preset
// marks, these need no string box ticked, as the empty filter shows.
TEST(FilterDialogModel, MarksTheSamplePatternTyped) {
  struct Case {
    const char* typed;
    std::array<bool, 3> checks;
  };
  const Case cases[] = {
      {"KAV[678][_!] KIS[678][_!]", {true, false, false}},
      {"  kav#wks[_!]   KAV#FS[_!] ", {false, true, false}},
      {"####-###", {false, false, true}},
      {"####-##", {false, false, false}},
      {"", {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FilterDialogModel model = Shown(EmptyFilter);
    model.SetText(c.typed);
    EXPECT_EQ(model.PatternChecks(), c.checks);
  }
}

TEST(FilterDialogModel, SamplePatternsSetTheStringCriterion) {
  // Sets a product, states, a count and the opposite string box, so that both what a pattern keeps
  // and what it clears can be seen. The pattern indexes follow the order of PatternChecks.
  const KeyFilter start{.ByProductCorp = true, .ByState = 28, .ByLicCount = 50, .HasStr = true, .Str = "X"};
  {
    SCOPED_TRACE("a product pattern keeps the other criteria");
    FilterDialogModel model = Shown(start);
    model.ChoosePattern(1);
    KeyFilter want = start;
    want.HasStr = false;
    want.HasNotStr = true;
    want.Str = "KAV#WKS[_!] KAV#FS[_!]";
    EXPECT_TRUE(FiltersEqual(model.GUIToFilter(), want, true));
  }
  {
    SCOPED_TRACE("the serial pattern clears them");
    FilterDialogModel model = Shown(start);
    model.ChoosePattern(2);
    EXPECT_TRUE(FiltersEqual(model.GUIToFilter(), {.HasNotStr = true, .Str = "####-###"}, true));
  }
}

// ---------------------------------------------------------------- OK

TEST(FilterDialogModel, KnowsWhenEveryKeyIsIgnored) {
  struct Case {
    const char* name;
    bool selectElapsing;
    KeyFilter filter;
    bool everyKey;
  };
  const Case cases[] = {
      {"home", true, PresetHome, false},
      {"four states", true, {.ByState = 29, .Str = ""}, false},
      {"five states", true, {.ByState = 31, .Str = ""}, true},
      {"four states, elapsing hidden", false, {.ByState = 29, .Str = ""}, true},
      {"three states, elapsing hidden", false, {.ByState = 28, .Str = ""}, false},
      {"four types", true, {.ByLicType = 30, .Str = ""}, false},
      {"five types", true, {.ByLicType = 31, .Str = ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(c.filter, c.selectElapsing).IgnoresEveryKey(), c.everyKey);
  }
}

// ConfirmOK returns whether the filter may be stored. An ordinary filter passes without a
// question. For one that ignores every key the default button is the second, No, so an answer
// given without choosing keeps the filter from being stored.
TEST(FilterDialogModel, AsksBeforeStoringAFilterThatIgnoresEveryKey) {
  {
    SCOPED_TRACE("an ordinary filter");
    FakeUi ui;
    EXPECT_TRUE(Shown(PresetHome).ConfirmOK(ui));
    EXPECT_TRUE(ui.Messages.empty());
  }
  struct Case {
    std::optional<MessageAnswer> answer;  // none: the default button
    bool store;
  };
  for (const Case& c : {Case{MessageAnswer::Yes, true}, Case{MessageAnswer::No, false}, Case{{}, false}}) {
    SCOPED_TRACE(c.answer ? static_cast<int>(*c.answer) : -1);
    FakeUi ui;
    if (c.answer) ui.Answers.push_back(*c.answer);
    EXPECT_EQ(Shown({.ByLicType = 31, .Str = ""}).ConfirmOK(ui), c.store);
    // An assertion that stops the test, because the next line indexes the first message.
    ASSERT_EQ(ui.Messages.size(), 1u);
    const Message& m = ui.Messages[0];
    EXPECT_EQ(m.Icon, MessageIcon::Warning);
    EXPECT_EQ(m.Buttons, MessageButtons::YesNo);
    EXPECT_EQ(m.DefaultButton, 2);
    EXPECT_EQ(m.Title, "Vostrel");
    EXPECT_EQ(m.Lines, (std::vector<std::string>{"Под указанный фильтр заведомо",
                                                 "подпадает любой поддерживаемый ключ.", "",
                                                 "Применить настройки фильтра?"}));
  }
}

// StoreFilter fills the filter and the compiled patterns together. The typed " nfr_*  beta " is
// squeezed but keeps its letter case, while matching ignores case.
TEST(FilterDialogModel, StoresTheFilterWithItsPatterns) {
  FilterDialogModel model = Shown(EmptyFilter);
  model.SetHasStr(true);
  model.SetText(" nfr_*  beta ");
  // Starts from a filter with other criteria, so anything StoreFilter failed to overwrite would
  // show in the comparison.
  KeyFilter filter = PresetHome;
  FilterPatterns patterns;
  model.StoreFilter(filter, patterns);
  EXPECT_TRUE(FiltersEqual(filter, {.HasStr = true, .Str = "nfr_* beta"}, true));
  EXPECT_EQ(filter.Str, "nfr_* beta");
  EXPECT_TRUE(patterns.MatchFilterPatterns("NFR_KAV7.key"));
  // The Cyrillic letter that looks like a Latin B must match the "b" of "beta", and the pattern
  // needs no asterisk to match a name that goes on after it. The literal is split because E is a
  // hexadecimal digit: written in one piece, it would be read as part of the \x92 escape.
  EXPECT_TRUE(
      patterns.MatchFilterPatterns("\xD0\x92"
                                   "ETA_KAV7.key"));  // Cyrillic В

  // The same filter and patterns are used again: storing a blank text must also clear the patterns
  // left by the call before, or they would go on matching.
  model.SetText("   ");
  model.StoreFilter(filter, patterns);
  EXPECT_FALSE(filter.HasStr);
  EXPECT_FALSE(patterns.FilterPatternsReady());
}

// ---------------------------------------------------------------- the Ignored folder

TEST(FilterDialogModel, WithoutAKeyFolderTheIgnoredBoxIsOff) {
  FilterDialogModel model = Shown({.InDirIgnored = true, .Str = ""}, true, fs::path());
  EXPECT_FALSE(model.IgnoredBoxEnabled());
  EXPECT_FALSE(model.Checks().InDirIgnored);
  EXPECT_FALSE(model.GUIToFilter().InDirIgnored);
  FakeUi ui;
  FakePlatform os;
  model.ClickInDirIgnored(true, ui, os);
  model.OpenIgnoredFolder(os);
  EXPECT_FALSE(model.Checks().InDirIgnored);
  EXPECT_TRUE(ui.Messages.empty());
  EXPECT_TRUE(os.Opened.empty());
}

// Ticking the box for a missing folder asks whether to create and open it. Yes, also the default
// button here, creates it, ticks the box and opens it. No leaves the box clear and the disk
// untouched. A folder already present is ticked without being asked about or opened, and unticking
// never asks.
TEST(FilterDialogModel, OffersToCreateAMissingIgnoredFolder) {
  struct Case {
    const char* name;
    bool exists;
    bool tick;
    std::optional<MessageAnswer> answer;
    bool asked;
    bool ticked;
    // Whether the folder exists after the click, which is also true where it was there before.
    bool created;
  };
  const Case cases[] = {
      {"present", true, true, {}, false, true, true},
      {"missing, no", false, true, MessageAnswer::No, true, false, false},
      {"missing, yes", false, true, MessageAnswer::Yes, true, true, true},
      {"missing, default", false, true, {}, true, true, true},
      {"unticked", false, false, {}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that one created by an earlier case cannot make a later one
    // look present. The parent "Keys" is missing too, so creating the folder has to make both
    // levels.
    TempDir dir;
    const fs::path ignored = dir / "Keys" / "Ignored";
    if (c.exists) fs::create_directories(ignored);
    FilterDialogModel model = Shown(EmptyFilter, true, ignored);
    FakeUi ui;
    FakePlatform os;
    if (c.answer) ui.Answers.push_back(*c.answer);
    model.ClickInDirIgnored(c.tick, ui, os);
    EXPECT_EQ(model.Checks().InDirIgnored, c.ticked);
    ASSERT_EQ(ui.Messages.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(ui.Messages[0].Icon, MessageIcon::Question);
      EXPECT_EQ(ui.Messages[0].Buttons, MessageButtons::YesNo);
      EXPECT_EQ(ui.Messages[0].DefaultButton, 1);
      EXPECT_EQ(ui.Messages[0].Text(), "Подпапка Ignored не существует.\r\nСоздать и открыть ее?");
    }
    EXPECT_EQ(fs::is_directory(ignored), c.created);
    // Opened only where the user asked for it.
    EXPECT_EQ(os.Opened.size(), c.asked && c.ticked ? 1u : 0u);
  }
}

// The open command creates a missing folder without asking, unlike the tick box. The second call
// finds the folder present and must simply open it again, hence two entries with the same path.
TEST(FilterDialogModel, OpensTheIgnoredFolderCreatingItFirst) {
  TempDir dir;
  const fs::path ignored = dir / "Keys" / "Ignored";
  const FilterDialogModel model = Shown(EmptyFilter, true, ignored);
  FakePlatform os;
  model.OpenIgnoredFolder(os);
  EXPECT_TRUE(fs::is_directory(ignored));
  model.OpenIgnoredFolder(os);
  EXPECT_EQ(os.Opened, (std::vector<fs::path>{ignored, ignored}));

  // A file in the way: nothing to open, nothing reported.
  std::ofstream(dir / "Blocked").put('x');
  // "Blocked" is a plain file by now, as the temporary stream closed it at the end of its
  // statement. No folder can be created below it, so OpenIgnoredFolder must give up before it
  // reaches the platform.
  const FilterDialogModel blocked = Shown(EmptyFilter, true, dir / "Blocked" / "Ignored");
  FakePlatform os2;
  blocked.OpenIgnoredFolder(os2);
  EXPECT_TRUE(os2.Opened.empty());
}

}  // namespace
}  // namespace vostrel
