// The unsigned copy where letter case makes different names: the key's
// name in other letter case is another file, and the copy is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/Program.h"
#include "keys/UnSigner.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

TEST(UnSigningPosix, ANameInOtherLetterCaseIsAnotherFile) {
  test::TestProgram t;
  ASSERT_TRUE(t->Products.LoadProductTables());
  const std::vector<std::uint8_t> blackList = test::SoundBlackList(test::Ymd(2008, 11, 5), {0x0BADBAD0});
  t->BlackList.SetBuiltInImage(blackList);
  ASSERT_TRUE(t->BlackList.LoadBuiltInBlackList());
  t->KeyReader.InitKeyReader();
  t->Settings.FixDate = false;
  const fs::path key = test::WriteKey(t.Dir / "keys" / "Key.key", test::KeyFields{});
  const Bytes before = ReadWholeFile(key).value();
  const fs::path target = t.Dir / "keys" / "KEY.KEY";
  if (fs::exists(target)) GTEST_SKIP() << "this file system ignores letter case";
  // Typed relative or absolute, the answer is the same.
  for (const fs::path& spelling : {target, fs::relative(target)}) {
    SCOPED_TRACE(PathText(spelling));
    fs::remove(target);
    EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, key, spelling), UnSignResult::Written);
    EXPECT_EQ(ReadWholeFile(key).value(), before);
    EXPECT_EQ(ReadWholeFile(target).value(), *ZeroSignatures(before));
  }
}

}  // namespace
}  // namespace vostrel
