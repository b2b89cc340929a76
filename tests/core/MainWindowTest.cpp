#include <gtest/gtest.h>

#include "app/MainWindow.h"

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
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(OptionsEnabled(c.state), c.options);
    EXPECT_EQ(CommandsEnabled(c.state), c.commands);
  }
}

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

}  // namespace
}  // namespace vostrel
