// Names that are no valid UTF-8, as folders unpacked from Russian archives
// hold them (Windows-1251 bytes), and names with a newline: the tool finds
// every file by its real name, shows each name on one line with its stray
// bytes escaped, and its JSON gives every name back byte for byte.
#include <algorithm>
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

// "Ключи", "ключ" and "Пустая" in Windows-1251.
const std::string kKeys = "\xCA\xEB\xFE\xF7\xE8";
const std::string kKey = "\xEA\xEB\xFE\xF7";
const std::string kEmpty = "\xCF\xF3\xF1\xF2\xE0\xFF";

TEST_F(CliTest, NamesInWindows1251AreFoundShownAndGivenBack) {
  const fs::path keys = dir / kKeys;
  const fs::path sibling = dir / (kKeys.substr(0, 4) + "\xE9");  // one byte apart
  for (const fs::path& folder : {keys, sibling}) {
    WriteKey(folder / (kKey + " 1.key"), TypicalKey(1));
    WriteKey(folder / "sub\xE0" / (kKey + " 2.key"), TypicalKey(2));
  }

  Result r = Run({"--json", "sort", U8(keys)});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(Contains(r.Out, "\\udcca\\udceb\\udcfe\\udcf7\\udce8")) << "Python's surrogateescape:\n"
                                                                      << r.Out;
  const json j = ParseJson(r.Out);
  const fs::path sorted = PathOf(j["SortedFolder"]);
  EXPECT_EQ(sorted.parent_path(), keys);
  EXPECT_TRUE(fs::is_directory(sorted));
  std::set<std::string> current;
  for (const json& item : j["Items"]) {
    current.insert(PathOf(item["CurrentPath"]).native());
    EXPECT_EQ(Slurp(sorted / PathOf(item["NewPath"])), Slurp(keys / PathOf(item["CurrentPath"])));
  }
  EXPECT_EQ(current, (std::set<std::string>{kKey + " 1.key", "sub\xE0/" + kKey + " 2.key"}));
  fs::remove_all(sorted);

  // Shown with the bytes escaped; the folder apart from its sibling.
  Result text = Run({"sort", U8(keys)});
  Result other = Run({"sort", U8(sibling)});
  ASSERT_EQ(text.Status, 0) << text.Err;
  ASSERT_EQ(other.Status, 0) << other.Err;
  EXPECT_EQ(ValidUtf8(text.Out), text.Out);
  EXPECT_EQ(LastLine(text.Out), PathText(SortedFolderIn(keys)));
  EXPECT_TRUE(LastLine(text.Out).starts_with(PathText(dir.path()) + "/\\xCA\\xEB\\xFE\\xF7\\xE8/!"))
      << text.Out;
  EXPECT_NE(LastLine(text.Out), LastLine(other.Out));

  const fs::path key = keys / (kKey + " 1.key");
  Result info = Run({"--json", "info", U8(key)});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_EQ(PathOf(ParseJson(info.Out)[0]["Path"]), key);
  EXPECT_TRUE(ParseJson(info.Out)[0]["ParseOk"].get<bool>());
  EXPECT_TRUE(
      Contains(ParseJson(info.Out)[0]["ReportText"].get<std::string>(), "\r\n" + PathText(key) + "\r\n"));

  fs::create_directories(dir / kEmpty);
  Result none = Run({"sort", U8(dir / kEmpty)});
  EXPECT_EQ(none.Err, "В выбранной папке\n" + PathText(dir / kEmpty) +
                          "\nключи не найдены.\n\nУбедитесь что выбрана нужная папка.\n");
  EXPECT_TRUE(Contains(none.Err, "\\xCF\\xF3\\xF1\\xF2\\xE0\\xFF")) << none.Err;
}

// A newline in a name is shown escaped: every name stays on its own line in
// reports, messages and the printed folder.
TEST_F(CliTest, ANewlineInANameKeepsEveryNameOnItsLine) {
  const fs::path keys = dir / "keys\nnew";
  const fs::path key = WriteKey(keys / "a\nb.key", TypicalKey(1));
  const fs::path plain = WriteKey(dir / "plain.key", TypicalKey(1));

  Result info = Run({"info", U8(key)});
  Result plainInfo = Run({"info", U8(plain)});
  ASSERT_EQ(info.Status, 0) << info.Err;
  EXPECT_EQ(std::count(info.Out.begin(), info.Out.end(), '\n'),
            std::count(plainInfo.Out.begin(), plainInfo.Out.end(), '\n'));
  EXPECT_TRUE(Contains(info.Out, "\n" + PathText(key) + "\n")) << info.Out;
  EXPECT_TRUE(Contains(PathText(key), "/keys\\x0Anew/a\\x0Ab.key")) << PathText(key);

  Result sort = Run({"sort", U8(keys)});
  ASSERT_EQ(sort.Status, 0) << sort.Err;
  EXPECT_EQ(LastLine(sort.Out), PathText(SortedFolderIn(keys)));
  fs::remove_all(SortedFolderIn(keys));

  Result j = Run({"--json", "sort", U8(keys)});
  ASSERT_EQ(j.Status, 0) << j.Err;
  EXPECT_EQ(PathOf(ParseJson(j.Out)["Items"][0]["CurrentPath"]), fs::path("a\nb.key"));
  EXPECT_EQ(PathOf(ParseJson(j.Out)["SortedFolder"]).parent_path(), keys);

  const fs::path missing = dir / "no\nsuch";
  Result unreadable = Run({"sort", U8(missing)});
  EXPECT_EQ(unreadable.Status, 2);
  EXPECT_EQ(unreadable.Err, "Не могу прочитать содержимое папки\n" + PathText(missing) + "\n");
}

}  // namespace
}  // namespace vostrel::test
