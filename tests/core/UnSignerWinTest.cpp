// The unsigned copy on Windows: the key itself in another letter case or
// by its short 8.3 name is no target, as the file system takes them for
// the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "keys/UnSigner.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/Files.h"
#include "support/FilesWin.h"
#include "support/KeyBuilder.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

TEST(UnSigningWin, TheKeyInOtherLetterCaseOrByItsShortNameIsNoTarget) {
  test::TestProgram t;
  ASSERT_TRUE(t->Products.LoadProductTables());
  const std::vector<std::uint8_t> blackList = test::SoundBlackList(test::Ymd(2008, 11, 5), {0x0BADBAD0});
  t->BlackList.SetBuiltInImage(blackList);
  ASSERT_TRUE(t->BlackList.LoadBuiltInBlackList());
  t->KeyReader.InitKeyReader();
  t->Settings.FixDate = false;
  const fs::path key = test::WriteKey(
      t.Dir / PathFromUtf8("Ключи") / PathFromUtf8("Мой ключ Касперского.key"), test::KeyFields{});
  const Bytes before = ReadWholeFile(key).value();

  std::vector<fs::path> targets = {t.Dir / PathFromUtf8("КЛЮЧИ") / PathFromUtf8("МОЙ КЛЮЧ КАСПЕРСКОГО.KEY")};
  wchar_t shortName[1024];
  if (GetShortPathNameW(LongPath(key).c_str(), shortName, 1024) > 0 && fs::path(shortName) != LongPath(key))
    targets.push_back(fs::path(shortName));
  ASSERT_EQ(targets.size(), 2u) << "the system gives a short name";
  for (const fs::path& target : targets) {
    SCOPED_TRACE(PathText(target));
    t.Ui.Messages.clear();
    EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, key, target), UnSignResult::Refused);
    ASSERT_EQ(t.Ui.Messages.size(), 2u);
    EXPECT_EQ(t.Ui.Messages[1].Text(),
              "Вы пытаетесь сохранить неподписанный ключ поверх оригинального.\r\n"
              "Выберите другое имя файла для неподписанной копии ключа.");
    EXPECT_EQ(ReadWholeFile(key).value(), before);
  }
  EXPECT_EQ(test::NamesIn(key.parent_path()), std::vector<std::string>{"Мой ключ Касперского.key"});
}

}  // namespace
}  // namespace vostrel
