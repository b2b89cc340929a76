// The sorting run on what only POSIX systems give a test: links and pipes
// among the keys, a disk that fills up, permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/FileSizeLimitPosix.h"
#include "support/SortingRunFixture.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using namespace test;

struct RunSortingPosixTest : SortingRunFixture {};

TEST_F(RunSortingPosixTest, ListedEntriesThatAreNoFilesAreDroppedByTheReadingPass) {
  fs::path key = Put("k.key", Working(5));
  fs::create_symlink(keys / "gone", keys / "broken.key");
  ASSERT_EQ(::mkfifo((keys / "pipe.key").c_str(), 0600), 0);  // must not block the reader
  Sort();
  EXPECT_EQ(run().KeysFound, 3);
  EXPECT_EQ(run().UniqueKeys, 1);
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  tree.erase("ReadMe.txt");
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{LaidOut(key), Slurp(key)}}));
  EXPECT_EQ(run().SummaryLines()[2], "Просмотрено файлов:\t3");
  EXPECT_TRUE(run().UnreadableFiles.empty()) << "not there, or no file: nothing that failed to be read";
}

TEST_F(RunSortingPosixTest, KeyFilesThatCannotBeReadAreNamedInOneMessage) {
  // (As root, the end-to-end tests run the tool as another user for this.)
  const fs::path key = Put("k.key", Working(5));
  std::vector<fs::path> locked;
  for (int i = 0; i < 12; ++i) {
    locked.push_back(
        Put("locked" + std::to_string(10 + i) + ".key", Working(static_cast<std::uint32_t>(6 + i))));
    fs::permissions(locked.back(), fs::perms::none);
  }
  if (std::ifstream(locked.front()).is_open()) GTEST_SKIP() << "running with rights that ignore permissions";
  Sort();
  EXPECT_EQ(run().UnreadableFiles, locked);
  ASSERT_EQ(ui.Messages.size(), 2u) << ui.AllText();
  std::vector<std::string> lines = {"Не могу прочитать файлы (12):"};
  for (int i = 0; i < 10; ++i) lines.push_back(PathText(locked[static_cast<std::size_t>(i)]));
  lines.push_back("и еще 2.");
  lines.push_back("Эти файлы не обработаны.");
  EXPECT_EQ(ui.Messages[0].Lines, lines);
  EXPECT_EQ(ui.Messages[0].Icon, MessageIcon::Warning);
  EXPECT_EQ(run().UniqueKeys, 1);
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  tree.erase("ReadMe.txt");
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{LaidOut(key), Slurp(key)}}));
}

TEST_F(RunSortingPosixTest, CopyFailureAnswersOnAFullDisk) {
  // The disk takes a part of the failing key and refuses the rest (the
  // other keys and the read-me fit).
  std::optional<FileSizeLimit> full;
  const DiskSpace disk{[&](std::size_t room) {
                         full.emplace(room);
                         ASSERT_TRUE(full->Active());
                       },
                       [&] {
                         if (full) full->Lift();
                       },
                       [] { return std::string("Причина: файл слишком велик для этого диска."); }};
  using A = MessageAnswer;
  using Cause = CopyFailureCause;
  const CopyFailureCase cases[] = {
      {"ignore, disk full", Cause::DiskFull, "b", {A::Ignore}, "acde", true},
      {"retry, space freed", Cause::DiskFull, "b", {A::Retry}, "abcde", true},
      {"abort, disk full", Cause::DiskFull, "b", {A::Abort}, "a", false},
      {"disk full twice", Cause::DiskFull, "bd", {A::Ignore, A::Retry}, "acde", true},
  };
  for (const CopyFailureCase& c : cases) {
    CheckCopyFailure(c, &disk);
    full.reset();
  }
}

TEST_F(RunSortingPosixTest, ACopyHasThePermissionsNewFilesGet) {
  fs::path w = Put("a.key", Working(1));
  fs::permissions(w, fs::perms::owner_read | fs::perms::group_read);
  Sort();
  // The copy is a plain file with the permissions new files get, always
  // readable and writable by its owner.
  mode_t mask = ::umask(0);
  ::umask(mask);
  fs::perms expected = (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::group_write | fs::perms::others_read | fs::perms::others_write) &
                       ~static_cast<fs::perms>(mask);
  expected |= fs::perms::owner_read | fs::perms::owner_write;
  const fs::path copy = run().SortedFolder / FromGenericUtf8(LaidOut(w));
  EXPECT_EQ(fs::status(copy).permissions(), expected);
  EXPECT_EQ(fs::status(w).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

}  // namespace
}  // namespace vostrel
