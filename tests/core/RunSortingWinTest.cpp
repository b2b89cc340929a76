// The sorting run on Windows: key folders with Cyrillic names past the old
// length limit, "Ignored" in any letter case, copies without attributes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/FilesWin.h"
#include "support/SortingRunFixture.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The destructor body of this fixture runs before the base class lets go of its members, so the
// tree is already gone when the test folder gets to its own removal.
struct RunSortingWinTest : SortingRunFixture {
  // Long paths are beyond what the test folder's own removal can take.
  ~RunSortingWinTest() override { RemoveTree(dir.path()); }
};

TEST_F(RunSortingWinTest, ADeepCyrillicKeyFolderIsSortedWhole) {
  // The key folder alone is past 260 characters; so is every copy.
  std::string folder = "Ключи";
  while (PathFromUtf8(folder).native().size() + keys.native().size() < 280) folder += "/Папка с ключами";
  keys /= FromGenericUtf8(folder);
  fs::create_directories(keys);
  const fs::path work = Put("Рабочий ключ.key", Working(0x100));
  const fs::path expired = Put("Старые/Истёкший.key", Expired(0x200));
  const fs::path unknown = Put("Старые/Странный.KEY", Unknown(0x300));
  // Same content as the first working key under another name, so it raises KeysFound to 4 but
  // leaves UniqueKeys at 3 and adds no entry to the expected tree.
  Put("Копии/копия.key", BuildKey(Working(0x100)));
  ASSERT_GT(keys.native().size(), 260u);

  const std::map<std::string, std::string> expected = {{LaidOut(work), Slurp(work)},
                                                       {LaidOut(expired), Slurp(expired)},
                                                       {kUnknown + "/001.key", Slurp(unknown)}};
  Sort();
  ASSERT_EQ(ui.Messages.size(), 1u) << ui.AllText();
  EXPECT_EQ(ui.Messages[0].Lines.front(), "Обработка завершена.");
  EXPECT_EQ(run().SortedFolder, keys / PathFromUtf8("!Отсортировано 2008-11-05"));
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  // The erase doubles as a check that ReadMe.txt was written; with it gone, the map comparison
  // covers the keys alone and fails on a surplus file as well as on a lost one.
  EXPECT_EQ(tree.erase("ReadMe.txt"), 1u);
  EXPECT_EQ(tree, expected);
  EXPECT_EQ(run().KeysFound, 4);
  EXPECT_EQ(run().UniqueKeys, 3);
}

TEST_F(RunSortingWinTest, AKeyFileHeldByAnotherProgramIsReported) {
  // Held open without sharing, as some programs hold their files: it cannot
  // be read, and the user is told which file was left out.
  const fs::path key = Put("k.key", Working(5));
  const fs::path held = Put("занят.key", Working(6));
  // A share mode of 0 makes Windows refuse other attempts to open the file until this handle is
  // closed.
  const HANDLE holder =
      CreateFileW(LongPath(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Sort();
  // Closed before any assertion that could leave the test early, since an open handle would also
  // keep the file from being deleted with the tree.
  CloseHandle(holder);
  EXPECT_EQ(run().UnreadableFiles, std::vector<fs::path>{held});
  ASSERT_EQ(ui.Messages.size(), 2u) << ui.AllText();
  EXPECT_EQ(ui.Messages[0].Lines,
            (std::vector<std::string>{"Не могу прочитать файл", PathText(held), "Этот файл не обработан."}));
  std::map<std::string, std::string> tree = Tree(run().SortedFolder);
  tree.erase("ReadMe.txt");
  EXPECT_EQ(tree, (std::map<std::string, std::string>{{LaidOut(key), Slurp(key)}}));
}

TEST_F(RunSortingWinTest, KeysInIgnoredOfAnyLetterCaseAreLeftOut) {
  for (const char* spelling : {"IGNORED", "iGnOrEd"}) {
    SCOPED_TRACE(spelling);
    // The sorted folder lies inside the key folder, so this also clears the output of the previous
    // spelling.
    fs::remove_all(keys);
    fs::create_directories(keys);
    ui.Messages.clear();
    p->Settings.UseFilter = true;
    p->Settings.Filter = EmptyFilter;
    p->Settings.Filter.InDirIgnored = true;
    Put(std::string(spelling) + "/a.key", Working(1));
    Put(std::string(spelling) + "/deeper/b.key", Working(2));
    const fs::path kept = Put("c.key", Working(3));
    Sort();
    EXPECT_EQ(run().IgnoredFolder(), keys / spelling);
    // Ignored keys still count as found: 2 under the ignored folder, one of them a level deeper,
    // plus c.key make 3, yet c.key alone is copied.
    EXPECT_EQ(run().KeysFound, 3);
    EXPECT_EQ(run().IgnoredCount, 2);
    std::map<std::string, std::string> tree = Tree(run().SortedFolder);
    tree.erase("ReadMe.txt");
    EXPECT_EQ(tree, (std::map<std::string, std::string>{{LaidOut(kept), Slurp(kept)}}));
  }
}

TEST_F(RunSortingWinTest, CopiesHaveNoAttributesAndTheSourcesKeepTheirs) {
  const DWORD kSource = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const fs::path held = Put("held.key", Working(1));
  const fs::path readAgain = Put("again.key", Expired(2));
  ASSERT_TRUE(SetAttributes(held, kSource));
  ASSERT_TRUE(SetAttributes(readAgain, kSource));
  for (bool writeAhead : {true, false}) {
    SCOPED_TRACE(writeAhead);
    // Output of the earlier round is removed, so the copies examined below can only come from the
    // current way of writing.
    for (const std::string& name : SortedFolders()) fs::remove_all(keys / PathFromUtf8(name));
    run().WriteAheadKeys = writeAhead;  // the copy made from the bytes read, or read again
    Sort();
    for (const fs::path& source : {held, readAgain}) {
      SCOPED_TRACE(PathText(source));
      const fs::path copy = run().SortedFolder / FromGenericUtf8(LaidOut(source));
      EXPECT_EQ(Slurp(copy), Slurp(source));
      EXPECT_EQ(AttributesSet(AttributesOf(copy)), 0u);
      EXPECT_EQ(AttributesSet(AttributesOf(source)), kSource);
    }
  }
  // Windows does not delete a read-only file, so the sources go back to normal before the fixture
  // removes the tree.
  for (const fs::path& source : {held, readAgain}) SetAttributes(source, FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace vostrel
