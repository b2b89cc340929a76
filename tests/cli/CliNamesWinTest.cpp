// Windows names are UTF-16 and may hold a lone surrogate, which no valid
// text holds: the tool finds such a file by its real name, shows the
// surrogate as its code unit, and its JSON gives the name back.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "CliFixture.h"
#include "shared/Paths.h"
#include "shared/Text.h"
#include "support/KeyBuilder.h"

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Whether the file system keeps a name as it was given: Wine keeps names
// on a Linux file system as UTF-8, which has no form for a lone surrogate.
bool KeepsName(const fs::path& folder, const fs::path& name) {
  std::error_code ec;
  fs::create_directories(folder / name, ec);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == name) return true;
  return false;
}

TEST_F(CliTest, NamesWithLoneSurrogatesAreFoundShownAndGivenBack) {
  const fs::path name(std::wstring(L"Ключи \xD800"));
  if (!KeepsName(dir.path(), name)) GTEST_SKIP() << "this file system cannot hold a lone surrogate";
  const fs::path keys = dir / name;
  const fs::path sibling = dir / fs::path(std::wstring(L"Ключи \xD801"));
  const fs::path keyName(std::wstring(L"ключ \xDC80.key"));
  for (const fs::path& folder : {keys, sibling}) WriteKey(folder / keyName, TypicalKey(1));

  Result r = Run({"--json", "sort", U8(keys)});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(Contains(r.Out, "Ключи \\ud800")) << r.Out;
  const json j = ParseJson(r.Out);
  const fs::path sorted = PathOf(j["SortedFolder"]);
  EXPECT_EQ(sorted.parent_path(), keys);
  EXPECT_TRUE(fs::is_directory(sorted));
  ASSERT_EQ(j["Items"].size(), 1u);
  EXPECT_EQ(PathOf(j["Items"][0]["CurrentPath"]), keyName);
  fs::remove_all(sorted);

  Result text = Run({"sort", U8(keys)});
  Result other = Run({"sort", U8(sibling)});
  ASSERT_EQ(text.Status, 0) << text.Err;
  EXPECT_EQ(ValidUtf8(text.Out), text.Out);
  EXPECT_EQ(LastLine(text.Out), PathText(SortedFolderIn(keys)));
  EXPECT_TRUE(Contains(LastLine(text.Out), "\\Ключи \\uD800\\!")) << text.Out;
  EXPECT_NE(LastLine(text.Out), LastLine(other.Out));

  Result info = Run({"--json", "info", U8(keys / keyName)});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_EQ(PathOf(ParseJson(info.Out)[0]["Path"]), keys / keyName);
}

}  // namespace
}  // namespace vostrel::test
