// Where the text list keeps what outgrows its memory on Windows: a file in
// the TEMP folder, not in the drive's root, gone when the list lets go of
// it or its process dies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/Paths.h"
#include "shared/TextList.h"
#include "support/Fakes.h"
#include "support/Files.h"
#include "support/FilesWin.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

class TextListWinTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Latin: GoogleTest's own files in the folder go through the code page.
  fs::path temp = dir / "temp";
  test::TemporaryFolderAt tmp{temp};
};

TEST_F(TextListWinTest, TextsPastTheBudgetLieInTheTempFolderUntilCleared) {
  clsTXTList_MD5 list;
  list.OriginalCase = true;
  list.MemoryBudget = 0;
  list.Add(std::string(5000, 'b'));
  list.Add("Ключ");
  list.Add(std::string(5000, 'a'));
  const std::vector<std::string> names = test::NamesIn(temp);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].starts_with("vostrel-") && names[0].ends_with(".tmp")) << names[0];
  EXPECT_TRUE(list.Exists("КЛЮЧ"));
  EXPECT_EQ(list.ListToTXT(), std::string(5000, 'a') + "\r\n" + std::string(5000, 'b') + "\r\nКлюч");
  list.Clear();
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST(TextListWinKilled, AProcessKilledWithTextsOnDiskLeavesNothing) {
  test::DeathTestFolder dir;
  const fs::path temp = dir / "temp";
  test::TemporaryFolderAt tmp(temp);
  EXPECT_EXIT(
      {
        clsTXTList_MD5 list;
        list.MemoryBudget = 0;
        list.Add(std::string(100000, 'x'));
        if (!fs::is_empty(temp)) TerminateProcess(GetCurrentProcess(), 7);
        ExitProcess(1);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(test::FilesBelow(temp), std::vector<std::string>{});
}

}  // namespace
}  // namespace vostrel
