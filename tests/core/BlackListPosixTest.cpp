// Saving the list in use where letter case makes names differ.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "blacklist/BlackList.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> SavedBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BlackListPosix, BinarySaveOntoANameInOtherLetterCaseWritesAnotherFile) {
  test::TestProgram t;
  const fs::path source = t.Dir / "prog" / "black.lst";
  const std::vector<std::uint8_t> list = test::SoundBlackList(test::Ymd(2009, 5, 5), {1, 2});
  test::WriteBytes(source, list);
  ASSERT_TRUE(t->BlackList.LoadBlackLists());
  const fs::path otherCase = t.Dir / "prog" / "Black.LST";
  // A case-blind mount (a FAT stick, say) behaves as Windows does.
  if (fs::exists(otherCase)) GTEST_SKIP() << "this file system ignores letter case";
  t->BlackList.SaveBlackListAsBinary(otherCase);
  EXPECT_EQ(t.Ui.Messages.back().Lines, std::vector<std::string>{"Файл черного списка сохранен успешно."});
  EXPECT_EQ(SavedBytes(otherCase), list);
  EXPECT_EQ(SavedBytes(source), list);
}

}  // namespace
}  // namespace vostrel
