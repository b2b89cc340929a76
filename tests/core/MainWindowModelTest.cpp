/*
 * Tries out the decisions behind the main window with no window on screen: naming mode, enabled
 * controls, the start button, and what option and filter clicks do to the settings. Many of the
 * rules are free functions over GuiState and AppSettings, while the window object adds the title,
 * the visible extended items and the flags AllowOptionEvents and DropReady. Guards returned by the
 * window hold a flag off for a scope and then put it back. A lambda stands in for the filter
 * dialog and FakeUi for message boxes, so their answers are scripted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "app/MainWindowModel.h"
#include "app/Program.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

TEST(MainWindowModel, NormalNamingLeavesTheSettings) {
  MainWindowModel window;
  AppSettings settings;
  ApplyNamingMode(window, settings);
  EXPECT_EQ(window.Title, "Vostrel");
  EXPECT_TRUE(settings.SelectElapsing);
  EXPECT_TRUE(settings.ExtraSorting);
  EXPECT_TRUE(settings.FixDate);
  EXPECT_TRUE(window.ExtendedItems.ExtraSorting && window.ExtendedItems.FixDate &&
              window.ExtendedItems.SimpleNames && window.ExtendedItems.LowCase);
  EXPECT_FALSE(window.ExtendedItems.UANNoID);
}

TEST(MainWindowModel, AlternativeNamingForcesItsOptionsOff) {
  MainWindowModel window;
  AppSettings settings;
  settings.UseAltNames = true;
  // Off by default, so it is switched on first; otherwise the check that the mode clears it would
  // pass without anything being done.
  settings.SimpleNames = true;
  settings.LowCase = true;
  ApplyNamingMode(window, settings);
  EXPECT_EQ(window.Title, "Vostrel | AltNames");
  EXPECT_FALSE(settings.SelectElapsing);
  EXPECT_FALSE(settings.ExtraSorting);
  EXPECT_FALSE(settings.FixDate);
  EXPECT_FALSE(settings.SimpleNames);
  EXPECT_TRUE(settings.LowCase);  // shown and kept in both modes
  EXPECT_FALSE(window.ExtendedItems.ExtraSorting || window.ExtendedItems.FixDate ||
               window.ExtendedItems.SimpleNames);
  EXPECT_TRUE(window.ExtendedItems.UANNoID && window.ExtendedItems.LowCase);
  // Of the two options left, one is on.
  EXPECT_EQ(UpdateExtendedCheck(settings), ExtendedCheck::Grayed);
}

TEST(MainWindowModel, WhatEachStateAllows) {
  struct Case {
    GuiState state;
    bool options, commands;
  };
  const std::vector<Case> cases = {
      {GuiState::GuiLoading, false, false},  {GuiState::GuiNoKeys, true, true},
      {GuiState::GuiSearching, true, false}, {GuiState::GuiReady, true, true},
      {GuiState::GuiReading, false, false},  {GuiState::GuiDuplicates, false, false},
      {GuiState::GuiCopying, false, false},  {GuiState::GuiFinished, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(OptionsEnabled(c.state), c.options);
    EXPECT_EQ(CommandsEnabled(c.state), c.commands);
  }
}

// The answer compares how many options are on with how many the mode offers: four normally, three
// once simple names make the date void, two with alternative names. None on gives Unchecked, all
// of them Checked, anything between Grayed. With sorting, date and simple names on, the date drops
// out of both numbers, so the row reads 2 of 3 and not 3 of 4.
TEST(MainWindowModel, ExtendedCheckCountsWhatTheModeLetsTheUserChange) {
  struct Case {
    const char* what;
    bool extraSorting, fixDate, simpleNames, lowCase, altNames, nameOnly;
    ExtendedCheck expected;
  };
  const std::vector<Case> cases = {
      {"defaults: 2 of 4", true, true, false, false, false, false, ExtendedCheck::Grayed},
      {"simple names void the date: 2 of 3", true, true, true, false, false, false, ExtendedCheck::Grayed},
      {"then lower case: 3 of 3", true, true, true, true, false, false, ExtendedCheck::Checked},
      // Without simple names the hidden name-only option would be the
      // fourth: the box stays grey.
      {"three of four", true, true, false, true, false, false, ExtendedCheck::Grayed},
      {"all off", false, false, false, false, false, false, ExtendedCheck::Unchecked},
      {"only the void date option", false, true, true, false, false, false, ExtendedCheck::Grayed},
      {"alternative names, none", false, false, false, false, true, false, ExtendedCheck::Unchecked},
      {"alternative names, one of 2", false, false, false, true, true, false, ExtendedCheck::Grayed},
      {"alternative names, both", false, false, false, true, true, true, ExtendedCheck::Checked},
  };
  for (const Case& c : cases) {
    AppSettings s;
    s.ExtraSorting = c.extraSorting;
    s.FixDate = c.fixDate;
    s.SimpleNames = c.simpleNames;
    s.LowCase = c.lowCase;
    s.UseAltNames = c.altNames;
    s.UANNoID = c.nameOnly;
    EXPECT_EQ(UpdateExtendedCheck(s), c.expected) << c.what;
  }
}

TEST(MainWindowModel, OptionControlsFollowTheStateTheModeAndTheTicks) {
  AppSettings normal;  // elapsing ticked, filter off
  OptionControlsEnabled e = OptionEnabling(true, normal);
  EXPECT_TRUE(e.SelectElapsing && e.ElapsingRange && e.UseFilter && e.Extended);
  // The button follows the UseFilter tick, as the range follows SelectElapsing; the next case
  // flips both ticks and the two controls change places.
  EXPECT_FALSE(e.UseFilterButton);
  EXPECT_TRUE(e.ExtraSorting && e.SimpleNames && e.FixDate && e.LowCase);
  EXPECT_FALSE(e.UANNoID);

  AppSettings simple = normal;
  simple.SimpleNames = true;
  simple.SelectElapsing = false;
  simple.UseFilter = true;
  e = OptionEnabling(true, simple);
  EXPECT_FALSE(e.FixDate);  // void with simple names
  EXPECT_FALSE(e.ElapsingRange);
  EXPECT_TRUE(e.SelectElapsing && e.UseFilterButton);

  AppSettings alt = normal;
  // Set directly, without ApplyNamingMode, so SelectElapsing is still ticked here. The range is
  // disabled all the same: the mode outranks the tick, and the function does not rely on the
  // settings having been cleared first.
  alt.UseAltNames = true;
  e = OptionEnabling(true, alt);
  EXPECT_FALSE(e.SelectElapsing || e.ElapsingRange || e.ExtraSorting || e.SimpleNames || e.FixDate);
  EXPECT_TRUE(e.UANNoID && e.LowCase && e.UseFilter && e.Extended);

  // Loading or running: nothing at all.
  e = OptionEnabling(false, simple);
  EXPECT_FALSE(e.SelectElapsing || e.ElapsingRange || e.UseFilter || e.UseFilterButton || e.Extended ||
               e.ExtraSorting || e.SimpleNames || e.FixDate || e.UANNoID || e.LowCase);
}

TEST(MainWindowModel, ElapsingRangeEntries) {
  EXPECT_EQ(ElapsingRangeText(100), "100 дней");
  EXPECT_EQ(ElapsingRangeText(45), "45 дней");
  // Text that yields no usable number falls back to 100. Digits followed by letters are refused
  // whole, so "7x" gives 100 and not 7. Zero is refused too, and 99999 is past 32767, the most the
  // 16-bit result can hold, so it falls back instead of wrapping to a negative count.
  const std::pair<std::string, std::int16_t> cases[] = {
      {"30 дней", 30}, {"365 дней", 365}, {"45 дней", 45},  {"дней", 100},       {"0 дней", 100},
      {"x дней", 100}, {"", 100},         {"7x дней", 100}, {"99999 дней", 100},
  };
  for (const auto& [entry, days] : cases) EXPECT_EQ(ElapsingRangeFromText(entry), days) << entry;
}

TEST(MainWindowModel, StartButtonAndItsStopQuestion) {
  EXPECT_EQ(StartButtonAction(GuiState::GuiNoKeys), StartAction::ChooseFolder);
  EXPECT_EQ(StartButtonAction(GuiState::GuiSearching), StartAction::AskStopScan);
  EXPECT_EQ(StartButtonAction(GuiState::GuiReady), StartAction::RunSorting);
  for (GuiState s : {GuiState::GuiLoading, GuiState::GuiReading, GuiState::GuiCopying, GuiState::GuiFinished})
    EXPECT_EQ(StartButtonAction(s), StartAction::None);

  test::FakeUi ui;
  // FakeUi has no scripted answer on the first call, so the message's default decides and stop
  // stays false; the second call finds Yes in Answers and sets it.
  bool stop = false;
  AskStopScan(ui, stop);  // the default button is No
  EXPECT_FALSE(stop);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text(), "Вы действительно хотите прервать поиск ключей?");
  EXPECT_EQ(ui.Messages[0].Icon, MessageIcon::Question);
  ui.Answers = {MessageAnswer::Yes};
  AskStopScan(ui, stop);
  EXPECT_TRUE(stop);
}

TEST(MainWindowModel, TheFilterBoxAcceptsAFilterWithAnyCriterionUnchanged) {
  EXPECT_FALSE(FilterHasCriterion(EmptyFilter));
  KeyFilter onlyText = EmptyFilter;
  onlyText.Str = "KAV*";  // a text without its box ticked is no criterion
  EXPECT_FALSE(FilterHasCriterion(onlyText));
  EXPECT_TRUE(FilterHasCriterion(PresetHome));
  KeyFilter ignored = EmptyFilter;
  ignored.InDirIgnored = true;
  EXPECT_TRUE(FilterHasCriterion(ignored));
}

// The filter box and ">>>": what the user did, what the dialog answered,
// and whether the filter is in use afterwards.
TEST(MainWindowModel, TheFilterIsInUseOnlyAfterOKWithACriterion) {
  enum class Act { Tick, Untick, Button };
  struct Dialog {
    bool ok;
    bool clears;  // the user cleared every criterion in it
  };
  struct Case {
    const char* what;
    Act act;
    GuiState state;
    bool allowEvents;
    KeyFilter filter;
    bool useFilterBefore;
    std::optional<Dialog> dialog;  // none: the dialog must not open
    bool acted;
    // True only when the box is ticked on a filter that already has a criterion, so OK can be
    // pressed without a change. The ">>>" button passes false. Rows in which no dialog opens also
    // hold false, but there the value is not compared.
    bool forceAllowOK;  // what the dialog was told
    // OK leaves the filter on only if a criterion remains. Cancel undoes a fresh tick but leaves a
    // filter reached through ">>>" as it was.
    bool useFilterAfter;
  };
  const Dialog ok{true, false}, cancel{false, false}, okCleared{true, true};
  const std::vector<Case> cases = {
      {"tick, Cancel", Act::Tick, GuiState::GuiReady, true, PresetHome, false, cancel, true, true, false},
      {"tick, OK", Act::Tick, GuiState::GuiNoKeys, true, PresetHome, false, ok, true, true, true},
      {"tick, OK on an emptied filter", Act::Tick, GuiState::GuiReady, true, PresetHome, false, okCleared,
       true, true, false},
      {"tick with no criterion yet: OK needs a change", Act::Tick, GuiState::GuiReady, true, EmptyFilter,
       false, cancel, true, false, false},
      {"untick", Act::Untick, GuiState::GuiReady, true, PresetHome, true, std::nullopt, true, false, false},
      {"while searching", Act::Tick, GuiState::GuiSearching, true, PresetHome, false, ok, true, true, true},
      {"while reading", Act::Tick, GuiState::GuiReading, true, PresetHome, false, std::nullopt, false, false,
       false},
      {"the window's own change", Act::Tick, GuiState::GuiReady, false, PresetHome, false, std::nullopt,
       false, false, false},
      {">>>, Cancel keeps it on", Act::Button, GuiState::GuiReady, true, PresetHome, true, cancel, true,
       false, true},
      {">>>, emptied: off", Act::Button, GuiState::GuiReady, true, PresetHome, true, okCleared, true, false,
       false},
      {">>> while the box's own dialog runs", Act::Button, GuiState::GuiReady, false, PresetHome, true, ok,
       true, false, true},
      {">>> while copying", Act::Button, GuiState::GuiCopying, true, PresetHome, true, std::nullopt, false,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MainWindowModel window;
    window.AllowOptionEvents = c.allowEvents;
    AppSettings s;
    s.Filter = c.filter;
    s.UseFilter = c.useFilterBefore;
    int runs = 0;
    bool told = false, eventsDuringDialog = true;
    auto runDialog = [&](bool forceAllowOK) {
      ++runs;
      told = forceAllowOK;
      eventsDuringDialog = window.AllowOptionEvents;
      // The dialog edits the settings before it returns. With okCleared it answers OK over an
      // empty filter, so the click handler must look for a criterion after the call; a look
      // beforehand would see PresetHome and leave the filter on.
      if (c.dialog && c.dialog->clears) s.Filter = EmptyFilter;
      return c.dialog && c.dialog->ok;
    };
    // Only the box listens to AllowOptionEvents. With the flag off a tick is refused, while ">>>"
    // still opens its dialog; both depend on the state.
    const bool acted = c.act == Act::Button
                           ? window.ClickUseFilterButton(c.state, s, runDialog)
                           : window.ClickUseFilter(c.state, s, c.act == Act::Tick, runDialog);
    EXPECT_EQ(acted, c.acted);
    EXPECT_EQ(runs, c.dialog ? 1 : 0);
    if (runs) {
      EXPECT_EQ(told, c.forceAllowOK);
    }
    EXPECT_EQ(s.UseFilter, c.useFilterAfter);
    // The window's own unticking after the dialog is no click; the events
    // are the user's again afterwards.
    if (runs && c.act != Act::Button) {
      EXPECT_FALSE(eventsDuringDialog);
    }
    // The flag returns to the value it had, not simply to true: the ">>>" row that starts with it
    // off must end with it off.
    EXPECT_EQ(window.AllowOptionEvents, c.allowEvents);
  }
}

TEST(MainWindowModel, ElapsingOptionsActOnlyOnTheUsersEvents) {
  MainWindowModel window;
  AppSettings s;
  // Before the first activation the window is still setting its controls.
  EXPECT_FALSE(window.ClickSelectElapsing(GuiState::GuiNoKeys, s, false));
  EXPECT_TRUE(s.SelectElapsing);
  window.AllowOptionEvents = true;
  EXPECT_FALSE(window.ChooseElapsingRange(GuiState::GuiReading, s, "30 дней"));
  EXPECT_EQ(s.ElapsingRange, 100);
  EXPECT_TRUE(window.ChooseElapsingRange(GuiState::GuiReady, s, "30 дней"));
  EXPECT_EQ(s.ElapsingRange, 30);
  EXPECT_TRUE(window.ClickSelectElapsing(GuiState::GuiSearching, s, false));
  EXPECT_FALSE(s.SelectElapsing);
  {
    // The guard needs a name. As an unnamed temporary it would be gone at the end of this
    // statement, and the click below would be accepted.
    const ScopedFlag quiet = window.QuietOptionEvents();
    EXPECT_FALSE(window.ClickSelectElapsing(GuiState::GuiReady, s, true));
  }
  EXPECT_FALSE(s.SelectElapsing);
  EXPECT_TRUE(window.OptionEventsAllowed(GuiState::GuiReady));
}

TEST(MainWindowModel, DropsWaitUntilTheOutermostDialogHasClosed) {
  MainWindowModel window;
  {
    const ScopedFlag command = window.HoldDrops();
    {
      // The filter dialog opened while a dropped folder is scanned.
      const ScopedFlag dialog = window.HoldDrops();
      EXPECT_FALSE(window.DropReady);
    }
    // The inner guard has ended but puts back the false it found. If it set true, a drop could be
    // taken in while the outer command still runs.
    EXPECT_FALSE(window.DropReady);
  }
  EXPECT_TRUE(window.DropReady);
}

TEST(MainWindowModel, TheFilterLeftSelectedDecidesTheSavedFormat) {
  // Labels and patterns alternate, and the place of a pair, counted from one, is the index
  // SaveBlackListAs takes: 1 is text, 2 is binary. Reordering the string alone would make the
  // picker and the saved format disagree.
  EXPECT_EQ(BlackListSaveFilters, "Текстовый|*.txt|Бинарный|*.lst");
  test::TestProgram t;
  ASSERT_TRUE(t.StartWaiting());
  auto head = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(4, '\0');
    in.read(bytes.data(), 4);
    return bytes;
  };
  // The name typed says the other format: the filter wins.
  const std::filesystem::path binary = t.Dir / "list.txt";
  const std::filesystem::path text = t.Dir / "list.lst";
  SaveBlackListAs(t->BlackList, binary, 2);
  SaveBlackListAs(t->BlackList, text, 1);
  EXPECT_EQ(head(binary), "KLBL");
  EXPECT_NE(head(text), "KLBL");
  // The check before would also pass for a file that could not be read, since head then returns
  // its four zero bytes. The size shows that text was really written.
  EXPECT_GT(std::filesystem::file_size(text), 0u);
  EXPECT_EQ(SaveFormatOfFilter(0), BlackListSaveFormat::Text);  // the picker's own preselection
}

}  // namespace
}  // namespace vostrel
