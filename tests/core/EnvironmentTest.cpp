/*
 * Reports the key folder and the black list sources in use, and reloads both on demand.
 * ShowEnvironment puts the lines of the run and of the black list into one message.
 * ReloadAndRescan loads the lists afresh, which drops a list the user opened, checks the date
 * again and scans the key folder if there is one. It acts only while the window takes commands,
 * and it respects an earlier No to the date warning.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Environment.h"
#include "app/Program.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::Ymd;

class Environment : public ::testing::Test {
 protected:
  // Each test starts with the program loaded and idle, the built-in list in use and no key folder
  // set.
  Environment() { EXPECT_TRUE(t.StartWaiting()); }
  test::TestProgram t;
};

TEST_F(Environment, WithoutAKeyFolder) {
  ShowEnvironment(t.Ui, t->Run, t->BlackList);
  ASSERT_EQ(t.Ui.Messages.size(), 1u);
  const Message& m = t.Ui.Messages[0];
  EXPECT_EQ(m.Icon, MessageIcon::Information);
  EXPECT_EQ(m.Buttons, MessageButtons::Ok);
  EXPECT_EQ(m.Title, "Vostrel");
  // Each source is summed up as date/number of keys: 2000-01-01/1 is the built-in list of 1
  // January 2000 with one key. Sources without a list show <нет>.
  EXPECT_EQ(m.Text(),
            "Папка с ключами:\t\t<нет>\r\n"
            "\r\n"
            "Дата черного списка:\t1 января 2000г.\r\n"
            "Текущая системная дата:\t20 ноября 2008г.\r\n"
            "Источник черного списка:\tвстроенный файл black.lst\r\n"
            "Ключей в черном списке:\t1\r\n"
            "\r\n"
            "Все источники черного списка:\r\n"
            "встроенный файл black.lst\t2000-01-01/1\r\n"
            "установленный антивирус\t          <нет>\r\n"
            "папка программы\t\t          <нет>\r\n"
            "пользовательский файл\t          <нет>");
}

TEST_F(Environment, WithAScannedKeyFolder) {
  const fs::path folder = t.Dir.path() / u8"Папка";
  fs::create_directories(folder);
  // The text file must not be counted, hence 2 keys below and not 3.
  for (const char* name : {"a.key", "b.key", "c.txt"}) std::ofstream(folder / name) << "x";
  t->SetKeyFolder(folder);
  t->Run.ScanKeyFolder();
  const std::vector<std::string> lines = EnvironmentLines(t->Run, t->BlackList);
  // Guards the four indexes below and the begin() + 4 that follows them.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Папка с ключами:");
  EXPECT_EQ(lines[1], PathText(folder));
  EXPECT_EQ(lines[2], "Количество ключей в ней:\t2");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), t->BlackList.EnvironmentLines());
}

TEST_F(Environment, ReloadDropsTheUserFileAndScansAgain) {
  fs::create_directories(t.Dir / "keys");
  std::ofstream(t.Dir / "keys" / "a.key") << "x";
  t->SetKeyFolder(t.Dir / "keys");
  t->Run.ScanKeyFolder();
  // Newer than the built-in list of 2000, so the return to the built-in one shows that the user's
  // file was dropped and not outdated.
  test::WriteBytes(t.Dir / "user.lst", test::SoundBlackList(Ymd(2008, 10, 1)));
  t->BlackList.OpenUserBlackList(t.Dir / "user.lst");
  ASSERT_EQ(t->BlackList.Source(), BlackListSource::SourceUserFile);
  // Added after the first scan: a count of 2 proves that the folder was read again.
  std::ofstream(t.Dir / "keys" / "b.key") << "x";
  // Leaves only the states of the reload, so that front() is its first step.
  t.Ui.States.clear();

  ReloadAndRescan(*t);
  EXPECT_EQ(t->BlackList.Source(), BlackListSource::SourceBuiltIn);
  // An empty summary means the source holds no list any more, not merely that another one is in
  // use.
  EXPECT_EQ(t->BlackList.SourceSummary(BlackListSource::SourceUserFile), "");
  EXPECT_EQ(t->Run.KeysFound, 2);
  EXPECT_EQ(t.Ui.States.front(), GuiState::GuiLoading);
  EXPECT_EQ(t.Ui.States.at(1), GuiState::GuiSearching);
  EXPECT_EQ(t.Ui.States.back(), GuiState::GuiReady);
  EXPECT_NE(t.Ui.Dates.back().find("1 января 2000г."), std::string::npos);
}

TEST_F(Environment, ReloadOnlyWhileTheWindowTakesCommands) {
  for (GuiState state : {GuiState::GuiLoading, GuiState::GuiSearching, GuiState::GuiReading,
                         GuiState::GuiDuplicates, GuiState::GuiCopying, GuiState::GuiFinished}) {
    t->Progress.SetGuiState(state, 0);
    // Cleared after the state is set, so that a state reported by SetGuiState itself isn't taken
    // for a reload.
    t.Ui.States.clear();
    ReloadAndRescan(*t);
    EXPECT_TRUE(t.Ui.States.empty());
    EXPECT_TRUE(t.Ui.Dates.empty());
  }
}

TEST_F(Environment, ADeclinedDateWarningStaysDeclinedAfterAReload) {
  // 1 December 2008 lies after the fake clock's 20 November, so this list would bring up the
  // warning if WarnAboutDate were true.
  test::WriteBytes(t->Startup.ProgramFolderSlash / "black.lst", test::SoundBlackList(Ymd(2008, 12, 1)));
  t->Window.WarnAboutDate = false;
  ReloadAndRescan(*t);
  EXPECT_EQ(t->BlackList.Source(), BlackListSource::SourceProgramFolder);
  EXPECT_TRUE(t.Ui.Messages.empty());
  EXPECT_EQ(t->Progress.CurrentGuiState(), GuiState::GuiNoKeys);  // no key folder to scan
}

}  // namespace
}  // namespace vostrel
