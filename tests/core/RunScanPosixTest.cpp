// The scan on what only POSIX systems give a test: folders a user may not
// list, links and pipes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "shared/Paths.h"
#include "support/Fakes.h"
#include "support/Files.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

struct RunScanPosixTest : ::testing::Test {
  test::TestProgram tp;
  SortingRun& run = tp->Run;
  fs::path keys = tp.Dir / "keys";

  RunScanPosixTest() { fs::create_directories(keys); }

  std::vector<std::string> ScanListed() {
    run.SetKeyFolder(keys);
    run.ScanKeyFolder();
    std::vector<std::string> out;
    for (const KeyPathItem& item : run.KeyPaths.Items()) out.push_back(test::GenericUtf8(item.CurrentPath));
    return out;
  }
};

TEST_F(RunScanPosixTest, SubFolderThatCannotBeListedIsReportedAndPassedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the super-user from listing a folder";
  test::PutFile(keys / "a.key", "x");
  test::PutFile(keys / "locked" / "b.key", "x");
  test::PutFile(keys / "z" / "c.key", "x");
  fs::permissions(keys / "locked", fs::perms::none);
  const std::vector<std::string> listed = ScanListed();
  fs::permissions(keys / "locked", fs::perms::owner_all);
  EXPECT_EQ(listed, (std::vector<std::string>{"a.key", "z/c.key"}));
  ASSERT_EQ(tp.Ui.Messages.size(), 1u);
  EXPECT_EQ(tp.Ui.Messages[0].Lines[1], PathText(keys / "locked"));
  EXPECT_EQ(run.UnreadableFolders, std::vector<fs::path>{keys / "locked"});
  EXPECT_EQ(tp.Ui.States.back(), GuiState::GuiReady);
}

TEST_F(RunScanPosixTest, FolderLinksAreNotFollowedEveryOtherEntryGoesByItsName) {
  test::PutFile(keys / "a.key", "x");
  test::PutFile(keys / "real" / "b.key", "x");
  fs::create_directory_symlink(keys, keys / "loop");  // would never end if followed
  fs::create_directory_symlink(keys / "real", keys / "again");
  fs::create_symlink(keys / "real" / "b.key", keys / "link.key");
  // Only the name makes a key file; the reading pass drops what is none.
  fs::create_symlink(keys / "gone", keys / "broken.key");
  ASSERT_EQ(::mkfifo((keys / "pipe.key").c_str(), 0600), 0);
  EXPECT_EQ(ScanListed(),
            (std::vector<std::string>{"a.key", "broken.key", "link.key", "pipe.key", "real/b.key"}));
  EXPECT_EQ(run.FilesSeen, 5);
  EXPECT_EQ(run.KeysFound, 5);
}

TEST_F(RunScanPosixTest, IgnoredInEverySpellingOfACaseSensitiveFolderComesFirst) {
  // Where one folder holds several spellings of "Ignored", each is the
  // folder the Windows program would have found.
  test::PutFile(keys / "a.key", "x");
  test::PutFile(keys / "IGNORED" / "k.key", "x");
  test::PutFile(keys / "ignored" / "m.key", "x");
  EXPECT_EQ(ScanListed(), (std::vector<std::string>{"IGNORED/k.key", "ignored/m.key", "a.key"}));
  EXPECT_EQ(run.IgnoredFolder(), keys / "IGNORED");
}

}  // namespace
}  // namespace vostrel
