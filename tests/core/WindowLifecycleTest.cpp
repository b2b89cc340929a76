#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::Ymd;

class WindowLifecycle : public ::testing::Test {
 protected:
  fs::path ProgramFolder() { return t.Dir / "prog"; }
  void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
  }
  // The whole start as the window goes through it.
  bool Start(const std::string& arguments = {}) {
    if (!InitProgram(*t, arguments)) return false;
    LoadMainWindow(*t);
    return ActivateMainWindow(*t);
  }

  test::TestProgram t;
};

TEST_F(WindowLifecycle, InitProgramFixesTheValuesReadsSettingsAndTheCommandLine) {
  std::ofstream(ProgramFolder() / "Vostrel.ini") << "[Vostrel]\nElapsingRange=30\n";
  ASSERT_TRUE(InitProgram(*t, "-targetdir=elsewhere"));
  EXPECT_EQ(t->Startup.ProgramFolder, ProgramFolder());
  EXPECT_EQ(t->Startup.StartKeyFolder, fs::path("elsewhere"));
  EXPECT_TRUE(t->Startup.StartFolderGiven);
  EXPECT_EQ(t->Startup.HelpFilePath, t.Dir / "tmp" / u8"Справка Vostrel.chm");
  EXPECT_EQ(t->Startup.DownloadLinks.size(), 4u);
  EXPECT_EQ(t->Settings.ElapsingRange, 30);
  EXPECT_FALSE(t->Progress.MainWindowClosing);
  EXPECT_TRUE(t.Ui.Messages.empty());
}

// Only a version the system reports can refuse the start; a system that
// reports none (not Windows, or a Windows that could not be asked) starts.
TEST_F(WindowLifecycle, OnlyAReportedOldWindowsEndsTheProgramBeforeTheSettings) {
  struct Case {
    const char* what;
    std::optional<WindowsVersionInfo> version;
    bool starts;
  };
  const Case cases[] = {
      {"Windows ME", WindowsVersionInfo{1, 4, 90, ""}, false},
      {"NT 4.0", WindowsVersionInfo{2, 4, 0, "Service Pack 6"}, false},
      {"an NT version nobody knows", WindowsVersionInfo{2, 5, 3, ""}, false},
      {"Windows 2000", WindowsVersionInfo{2, 5, 0, ""}, true},
      {"Windows 11", WindowsVersionInfo{2, 10, 0, ""}, true},
      {"no version", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestProgram fresh;
    std::ofstream(fresh.Dir / "prog" / "Vostrel.ini") << "[Vostrel]\nElapsingRange=30\n";
    fresh.Os.Version = c.version;
    EXPECT_EQ(InitProgram(*fresh, "-targetdir=elsewhere"), c.starts);
    if (c.starts) {
      EXPECT_TRUE(fresh.Ui.Messages.empty());
      EXPECT_EQ(fresh->Settings.ElapsingRange, 30);
    } else {
      ASSERT_EQ(fresh.Ui.Messages.size(), 1u);
      EXPECT_EQ(fresh.Ui.Messages[0].Lines.back(), "Windows 2000 или более новая версия.");
      // Refused before anything else: no settings read, no values fixed.
      EXPECT_NE(fresh->Settings.ElapsingRange, 30);
      EXPECT_TRUE(fresh->Startup.ProgramPath.empty());
    }
  }
}

TEST_F(WindowLifecycle, UsageMessageEndsTheProgramBeforeAnyWindow) {
  for (const char* arguments : {"-?", "-help", "-targetdir", "\"-targetdir=a b\""}) {
    test::TestProgram fresh;
    EXPECT_FALSE(InitProgram(*fresh, arguments)) << arguments;
    ASSERT_EQ(fresh.Ui.Messages.size(), 1u);
    EXPECT_EQ(fresh.Ui.Messages[0].Title, "Vostrel v0.34");
    EXPECT_TRUE(fresh.Ui.States.empty());
  }
}

TEST_F(WindowLifecycle, LoadShowsLoadingAndTheDatesBeforeAnyList) {
  ASSERT_TRUE(InitProgram(*t, ""));
  std::vector<bool> optionEventsWhileShown;
  t.Ui.OnSettingsToGUI = [&] { optionEventsWhileShown.push_back(t->Window.AllowOptionEvents); };
  LoadMainWindow(*t);
  EXPECT_EQ(t->Window.Title, "Vostrel");
  EXPECT_EQ(optionEventsWhileShown, std::vector<bool>{true});
  EXPECT_FALSE(t->Window.AllowOptionEvents);
  ASSERT_EQ(t.Ui.Dates.size(), 1u);
  EXPECT_EQ(t.Ui.Dates[0].substr(0, t.Ui.Dates[0].find('\r')), "Дата черного списка:           ???");
  EXPECT_EQ(t.Ui.States, std::vector<GuiState>{GuiState::GuiLoading});
  EXPECT_TRUE(t->Window.FirstActivation);
}

TEST_F(WindowLifecycle, AlternativeNamesFromTheCommandLineReachTheWindow) {
  ASSERT_TRUE(InitProgram(*t, "-usealtnames"));
  LoadMainWindow(*t);
  EXPECT_EQ(t->Window.Title, "Vostrel | AltNames");
  EXPECT_FALSE(t->Settings.SelectElapsing);
  EXPECT_FALSE(t->Settings.ExtraSorting);
  EXPECT_FALSE(t->Settings.FixDate);
  EXPECT_TRUE(t->Window.ExtendedItems.UANNoID);
  EXPECT_FALSE(t->Window.ExtendedItems.SimpleNames);
}

TEST_F(WindowLifecycle, WithoutAStartFolderTheWindowWaitsWithNoKeys) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(t.Ui.States, (std::vector<GuiState>{GuiState::GuiLoading, GuiState::GuiNoKeys}));
  EXPECT_TRUE(t.Ui.Messages.empty());
  EXPECT_FALSE(t->Window.FirstActivation);
  EXPECT_TRUE(t->Window.AllowOptionEvents);
  EXPECT_TRUE(t->Run.KeyFolder().empty());
  // The label now shows the list that was loaded.
  ASSERT_EQ(t.Ui.Dates.size(), 2u);
  EXPECT_NE(t.Ui.Dates[1].find("1 января 2000г."), std::string::npos);
}

TEST_F(WindowLifecycle, KeysBesideTheProgramAreScannedAtOnce) {
  Touch(ProgramFolder() / "Keys" / "a.key");
  Touch(ProgramFolder() / "Keys" / "sub" / "b.key");
  ASSERT_TRUE(Start());
  EXPECT_EQ(t->Run.KeyFolder(), ProgramFolder() / "Keys");
  EXPECT_EQ(t->Run.KeysFound, 2);
  EXPECT_EQ(t->Progress.CurrentGuiState(), GuiState::GuiReady);
  EXPECT_EQ(t.Ui.States.front(), GuiState::GuiLoading);
  EXPECT_EQ(t.Ui.States.at(1), GuiState::GuiSearching);
}

TEST_F(WindowLifecycle, RelativeTargetFolderIsScannedAndShownAbsolute) {
  Touch(t.Dir / "work" / "keys" / "a.key");
  const fs::path saved = fs::current_path();
  fs::current_path(t.Dir / "work");
  const bool started = Start("-targetdir=keys");
  fs::current_path(saved);
  ASSERT_TRUE(started);
  EXPECT_EQ(t->Startup.StartKeyFolder, t.Dir / "work" / "keys");
  EXPECT_EQ(t->Run.KeyFolder(), t.Dir / "work" / "keys");
  EXPECT_EQ(t->Progress.CurrentGuiState(), GuiState::GuiReady);
}

TEST_F(WindowLifecycle, LaterActivationsDoNothing) {
  Touch(ProgramFolder() / "Keys" / "a.key");
  ASSERT_TRUE(Start());
  const auto states = t.Ui.States;
  const auto dates = t.Ui.Dates;
  Touch(ProgramFolder() / "Keys" / "b.key");
  EXPECT_TRUE(ActivateMainWindow(*t));
  EXPECT_EQ(t.Ui.States, states);
  EXPECT_EQ(t.Ui.Dates, dates);
  EXPECT_EQ(t->Run.KeysFound, 1);
}

TEST_F(WindowLifecycle, ListNewerThanTodayIsQuestionedAtTheFirstActivation) {
  test::WriteBytes(ProgramFolder() / "black.lst", test::SoundBlackList(Ymd(2008, 11, 21)));
  t.Ui.Answers = {MessageAnswer::No};
  ASSERT_TRUE(Start());
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Warning);
  EXPECT_FALSE(t->Window.WarnAboutDate);
  EXPECT_EQ(t->Progress.CurrentGuiState(), GuiState::GuiNoKeys);
}

TEST_F(WindowLifecycle, UnusableCarriedListEndsTheProgramBeforeTheScan) {
  Touch(ProgramFolder() / "Keys" / "a.key");
  t->BlackList.SetBuiltInImage({});
  EXPECT_FALSE(Start());
  EXPECT_EQ(t.Ui.Messages.size(), 1u);  // the loader's own message
  EXPECT_EQ(t.Ui.States, std::vector<GuiState>{GuiState::GuiLoading});
  EXPECT_TRUE(t->Run.KeyFolder().empty());
}

TEST_F(WindowLifecycle, BusyQuestionByState) {
  for (int s = 1; s <= 8; ++s) {
    const auto state = static_cast<GuiState>(s);
    const bool busy = s != 2 && s != 4;
    SCOPED_TRACE(s);
    for (bool forced : {false, true}) {
      test::FakeUi ui;
      ui.Answers = {MessageAnswer::No};
      EXPECT_EQ(AskBusyClose(ui, state, forced), !busy || forced);
      ASSERT_EQ(ui.Messages.size(), busy && !forced ? 1u : 0u);
      if (!ui.Messages.empty()) {
        const Message& m = ui.Messages[0];
        EXPECT_EQ(m.Text(), "Программа занята.\r\nПрервать ее работу?");
        EXPECT_EQ(m.Icon, MessageIcon::Warning);
        EXPECT_EQ(m.Buttons, MessageButtons::YesNo);
        EXPECT_EQ(m.DefaultAnswer(), MessageAnswer::No);
        EXPECT_EQ(m.Title, "Vostrel");
      }
    }
    test::FakeUi yes;
    yes.Answers = {MessageAnswer::Yes};
    EXPECT_TRUE(AskBusyClose(yes, state, false));
  }
}

TEST_F(WindowLifecycle, ClosingDeletesTheHelpFileAndStopsEverything) {
  ASSERT_TRUE(Start());
  fs::create_directories(t->Startup.HelpFilePath.parent_path());
  std::ofstream(t->Startup.HelpFilePath) << "help";
  fs::permissions(t->Startup.HelpFilePath, fs::perms::owner_read);
  CloseMainWindow(*t);
  EXPECT_FALSE(fs::exists(t->Startup.HelpFilePath));
  EXPECT_TRUE(t->Progress.StopRequested);
  EXPECT_TRUE(t->Progress.MainWindowClosing);
  // A handler still on its way back reaches the window no more.
  const auto states = t.Ui.States;
  t->Progress.SetGuiState(GuiState::GuiReady, 0);
  t->Progress.RefreshProgress(1, 1);
  EXPECT_EQ(t.Ui.States, states);
  EXPECT_TRUE(t.Ui.Progress.empty());
}

TEST_F(WindowLifecycle, ClosingDuringAScanAsksAndStopsIt) {
  for (int i = 0; i < 5; ++i) Touch(ProgramFolder() / "Keys" / ("k" + std::to_string(i) + ".key"));
  // The user closes the window at the scan's first progress step: No
  // keeps it, the second try with Yes closes it.
  int steps = 0;
  t.Ui.Answers = {MessageAnswer::No, MessageAnswer::Yes};
  t.Ui.OnProgress = [&](std::int32_t) {
    ++steps;
    if (AskBusyClose(t.Ui, t->Progress.CurrentGuiState(), t->Window.ForcedClose)) CloseMainWindow(*t);
  };
  ASSERT_TRUE(Start());
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(t.Ui.Messages.size(), 2u);
  EXPECT_TRUE(t->Progress.MainWindowClosing);
  EXPECT_EQ(t.Ui.States.back(), GuiState::GuiSearching);  // nothing drawn after the close
}

}  // namespace
}  // namespace vostrel
