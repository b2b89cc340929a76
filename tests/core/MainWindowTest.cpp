/*
 * Checks the rules that need no more than MainWindowFields, AppSettings and a GuiState: naming
 * mode, enabled controls, range entries, the start button and what counts as a filter criterion.
 * ApplyNamingMode writes to both of its objects, the title and visible items to the window and the
 * forced options to the settings. AskStopScan asks through FakeUi and reports in its bool
 * argument; the other functions are checked by the value they return. The expected values match
 * those of the MainWindowModel tests, so a change of rule touches both.
 */
#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

TEST(MainWindow, NormalNamingLeavesTheSettings) {
  MainWindowFields window;
  AppSettings settings;
  ApplyNamingMode(window, settings);
  EXPECT_EQ(window.Title, "Vostrel");
  EXPECT_TRUE(settings.SelectElapsing);
  EXPECT_TRUE(settings.ExtraSorting);
  EXPECT_TRUE(settings.FixDate);
  EXPECT_TRUE(window.ExtendedItems.ExtraSorting && window.ExtendedItems.FixDate &&
              window.ExtendedItems.SimpleNames && window.ExtendedItems.LowCase);
  // UANNoID belongs to the alternative mode alone: there it takes the place of sorting, date and
  // simple names, while LowCase is the one item shown in both modes.
  EXPECT_FALSE(window.ExtendedItems.UANNoID);
}

TEST(MainWindow, AlternativeNamingForcesItsOptionsOff) {
  MainWindowFields window;
  AppSettings settings;
  settings.UseAltNames = true;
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

TEST(MainWindow, WhatEachStateAllows) {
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
  // Options and commands part only in GuiSearching: options may still be changed while the scan
  // runs, but commands have to wait for it.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(OptionsEnabled(c.state), c.options);
    EXPECT_EQ(CommandsEnabled(c.state), c.commands);
  }
}

// Grey covers everything between none and all, so with alternative names one tick of two is Grayed
// and both are Checked. With simple names off, ticking sorting, date and lower case still counts
// as 3 of 4; with them on, sorting and lower case complete 3 of 3.
TEST(MainWindow, ExtendedCheckCountsWhatTheModeLetsTheUserChange) {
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
    // A fresh object for each row, with the six fields overwritten, keeps one row's ticks out of
    // the next.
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

TEST(MainWindow, OptionControlsFollowTheStateTheModeAndTheTicks) {
  AppSettings normal;  // elapsing ticked, filter off
  OptionControlsEnabled e = OptionEnabling(true, normal);
  EXPECT_TRUE(e.SelectElapsing && e.ElapsingRange && e.UseFilter && e.Extended);
  EXPECT_FALSE(e.UseFilterButton);
  EXPECT_TRUE(e.ExtraSorting && e.SimpleNames && e.FixDate && e.LowCase);
  EXPECT_FALSE(e.UANNoID);

  AppSettings simple = normal;
  simple.SimpleNames = true;
  simple.SelectElapsing = false;
  // Also matters for the last call, which passes false: without this tick the filter button would
  // be off anyway, and the check there would prove nothing about it.
  simple.UseFilter = true;
  e = OptionEnabling(true, simple);
  EXPECT_FALSE(e.FixDate);  // void with simple names
  EXPECT_FALSE(e.ElapsingRange);
  EXPECT_TRUE(e.SelectElapsing && e.UseFilterButton);

  AppSettings alt = normal;
  alt.UseAltNames = true;
  e = OptionEnabling(true, alt);
  EXPECT_FALSE(e.SelectElapsing || e.ElapsingRange || e.ExtraSorting || e.SimpleNames || e.FixDate);
  EXPECT_TRUE(e.UANNoID && e.LowCase && e.UseFilter && e.Extended);

  // Loading or running: nothing at all.
  e = OptionEnabling(false, simple);
  EXPECT_FALSE(e.SelectElapsing || e.ElapsingRange || e.UseFilter || e.UseFilterButton || e.Extended ||
               e.ExtraSorting || e.SimpleNames || e.FixDate || e.UANNoID || e.LowCase);
}

TEST(MainWindow, ElapsingRangeEntries) {
  EXPECT_EQ(ElapsingRangeText(100), "100 дней");
  EXPECT_EQ(ElapsingRangeText(45), "45 дней");
  // 45 is taken as readily as 30 or 365, so any count in that range need not come from a fixed
  // list. Entries with no number, with letters after the digits, or too big for int16_t give 100.
  const std::pair<std::string, std::int16_t> cases[] = {
      {"30 дней", 30}, {"365 дней", 365}, {"45 дней", 45},  {"дней", 100},       {"0 дней", 100},
      {"x дней", 100}, {"", 100},         {"7x дней", 100}, {"99999 дней", 100},
  };
  for (const auto& [entry, days] : cases) EXPECT_EQ(ElapsingRangeFromText(entry), days) << entry;
}

TEST(MainWindow, StartButtonAndItsStopQuestion) {
  EXPECT_EQ(StartButtonAction(GuiState::GuiNoKeys), StartAction::ChooseFolder);
  EXPECT_EQ(StartButtonAction(GuiState::GuiSearching), StartAction::AskStopScan);
  EXPECT_EQ(StartButtonAction(GuiState::GuiReady), StartAction::RunSorting);
  for (GuiState s : {GuiState::GuiLoading, GuiState::GuiReading, GuiState::GuiCopying, GuiState::GuiFinished})
    EXPECT_EQ(StartButtonAction(s), StartAction::None);

  test::FakeUi ui;
  bool stop = false;
  AskStopScan(ui, stop);  // the default button is No
  EXPECT_FALSE(stop);
  // ASSERT ends the test here if no message came; EXPECT would go on and index an empty list
  // below.
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text(), "Вы действительно хотите прервать поиск ключей?");
  EXPECT_EQ(ui.Messages[0].Icon, MessageIcon::Question);
  ui.Answers = {MessageAnswer::Yes};
  AskStopScan(ui, stop);
  EXPECT_TRUE(stop);
}

TEST(MainWindow, TheFilterBoxAcceptsAFilterWithAnyCriterionUnchanged) {
  EXPECT_FALSE(FilterHasCriterion(EmptyFilter));
  KeyFilter onlyText = EmptyFilter;
  onlyText.Str = "KAV*";  // a text without its box ticked is no criterion
  EXPECT_FALSE(FilterHasCriterion(onlyText));
  EXPECT_TRUE(FilterHasCriterion(PresetHome));
  // Copied from EmptyFilter, so InDirIgnored is the one thing set: that tick alone is enough, with
  // no text beside it.
  KeyFilter ignored = EmptyFilter;
  ignored.InDirIgnored = true;
  EXPECT_TRUE(FilterHasCriterion(ignored));
}

}  // namespace
}  // namespace vostrel
