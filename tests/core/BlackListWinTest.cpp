// Saving the list in use where letter case and short names are no other
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "blacklist/BlackList.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps Windows from translating line ends, and the stream buffer iterators take
// blanks as they come. A missing file gives an empty vector, so it can't pass for the saved list.
std::vector<std::uint8_t> SavedBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BlackListWin, BinarySaveOntoItsSourceInOtherLetterCaseWritesNothing) {
  test::TestProgram t;
  const fs::path source = t.Dir / "prog" / u8"Чёрный список.lst";
  const std::vector<std::uint8_t> list = test::SoundBlackList(test::Ymd(2009, 5, 5), {1, 2});
  test::WriteBytes(source, list);
  t->BlackList.OpenUserBlackList(source);
  ASSERT_EQ(t->BlackList.SourcePath(), source);
  // Folder and file name both differ from the source in letter case only, so comparing the path
  // text would take the target for another file.
  for (const char* spelling : {"ЧЁРНЫЙ СПИСОК.LST", "чёрный Список.Lst"}) {
    SCOPED_TRACE(spelling);
    t.Ui.Messages.clear();
    t->BlackList.SaveBlackListAsBinary(t.Dir / "PROG" / PathFromUtf8(spelling));
    ASSERT_EQ(t.Ui.Messages.size(), 1u);
    EXPECT_EQ(t.Ui.Messages[0].Lines, (std::vector<std::string>{"Попытка скопировать файл сам в себя.",
                                                                "Можете считать ее успешной :)"}));
    // The message alone doesn't prove that the file was left alone, so its bytes are compared too.
    EXPECT_EQ(SavedBytes(source), list);
  }
}

}  // namespace
}  // namespace vostrel
