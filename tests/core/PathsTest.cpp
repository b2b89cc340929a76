// Names shown and carried as text, the same on every system: what is shown
// stays on one line and keeps names apart; the lossless text gives the
// exact name back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

TEST(ShownText, MarksWhatIsNoTextAndKeepsItOnOneLine) {
  struct Case {
    std::string Text;
    std::string Shown;
  };
  const Case cases[] = {
      {"Ключи Ω 😀.key", "Ключи Ω 😀.key"},
      {"\xCA\xEB\xFE\xF7\xE8", "\\xCA\\xEB\\xFE\\xF7\\xE8"},  // "Ключи" in Windows-1251
      {"\x8A\xAB\xEE\xE7", "\\x8A\\xAB\\xEE\\xE7"},           // and in CP866
      {"a\nb\rc\td\x1B[31me\x7F", "a\\x0Ab\\x0Dc\\x09d\\x1B[31me\\x7F"},
      {"c1\xC2\x85|\xC2\x9B", "c1\\u0085|\\u009B"},  // the C1 controls NEL and CSI
      {"\xC0\x80|\xED\xA0\x80|\xE2\x82",
       "\\xC0\\x80|\\xED\\xA0\\x80|\\xE2\\x82"},  // overlong, surrogate, cut
      {std::string("nul\0end", 7), "nul\\x00end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    EXPECT_EQ(ShownText(c.Text, false), c.Shown);
    EXPECT_EQ(ValidUtf8(ShownText(c.Text, false)), ShownText(c.Text, false)) << "valid UTF-8";
  }
  EXPECT_EQ(ShownText("a\\xE0\\b", false), "a\\xE0\\b");
  EXPECT_EQ(ShownText("a\\xE0\\b", true), "a\\\\xE0\\\\b") << "a name's own text differs from an escape";
  EXPECT_NE(ShownText("a\\xE0", true), ShownText("a\xE0", true));
}

TEST(GeneralizedUtf8, CarriesEveryCodePointIncludingSurrogates) {
  const std::u32string points = {U'a', 0x0416, 0xD800, 0xDBFF, 0xDC00, 0xDCE0, 0xDFFF, 0x1F600, 0x7F};
  const std::string text = GeneralizedUtf8(points);
  EXPECT_EQ(text.substr(0, 3), "a\xD0\x96");
  EXPECT_EQ(text.substr(3, 3), "\xED\xA0\x80");
  EXPECT_EQ(FromGeneralizedUtf8(text), points);
  // Bytes that are no part of it come out as ToU32 gives them.
  EXPECT_EQ(FromGeneralizedUtf8("x\xE0\xED\xA0"), ToU32("x\xE0\xED\xA0"));
  EXPECT_EQ(GeneralizedUtf8(ToU32("Ключи")), "Ключи");
}

TEST(PathLosslessText, ValidNamesAreTheirText) {
  for (const std::string text : {"Ключи", "!Отсортировано 2008-11-05 (2й раз)", "ключ 😀.key", "a b", ""}) {
    const fs::path path = PathFromUtf8(text);
    EXPECT_EQ(PathLosslessText(path), text);
    EXPECT_EQ(PathFromLosslessText(text), path);
    EXPECT_EQ(PathText(path), text);
  }
}

}  // namespace
}  // namespace vostrel
