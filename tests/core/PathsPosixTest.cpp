// Linux names are bytes: names from Russian archives hold Windows-1251 or
// CP866 bytes that are no UTF-8. Shown, they stay visible and apart; as
// lossless text they come back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

TEST(PathsPosix, NamesThatAreNoUtf8AreShownByTheirBytes) {
  EXPECT_EQ(PathText(fs::path("/keys/Ключи/a.key")), "/keys/Ключи/a.key");
  EXPECT_EQ(PathText(fs::path("/keys/\xCA\xEB\xFE\xF7\xE8")), "/keys/\\xCA\\xEB\\xFE\\xF7\\xE8");
  // Folders that differ in one byte are shown apart.
  EXPECT_NE(PathText(fs::path("/keys/\xCA\xEB")), PathText(fs::path("/keys/\xCA\xEC")));
  EXPECT_EQ(PathText(fs::path("/keys/new\nline.key")), "/keys/new\\x0Aline.key");
  EXPECT_EQ(PathText(fs::path("/keys/C:\\Keys")), "/keys/C:\\\\Keys");
  EXPECT_EQ(PathUtf8(fs::path("/keys/\xCA\xEB")), "/keys/\xCA\xEB") << "kept as it is for comparisons";
  EXPECT_EQ(PathFromUtf8("/keys/\xCA\xEB"), fs::path("/keys/\xCA\xEB"));
}

TEST(PathsPosix, LosslessTextGivesEveryNameBack) {
  struct Case {
    std::string Name;
    std::u32string Points;  // what a reader of the text sees
  };
  const Case cases[] = {
      {"/keys/\xCA\xEB\xFE\xF7\xE8", U"/keys/\xDCCA\xDCEB\xDCFE\xDCF7\xDCE8"},
      {"/keys/Ключи \xE0.key", U"/keys/Ключи \xDCE0.key"},
      // The three bytes UTF-8 gives a surrogate are no UTF-8: three bytes.
      {"\xED\xA0\x80", U"\xDCED\xDCA0\xDC80"},
      {"a\nb\\c", U"a\nb\\c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PathText(fs::path(c.Name)));
    const std::string text = PathLosslessText(fs::path(c.Name));
    EXPECT_EQ(FromGeneralizedUtf8(text), c.Points);
    EXPECT_EQ(PathFromLosslessText(text).native(), c.Name);
  }
  // Every byte, in every position.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(PathFromLosslessText(PathLosslessText(fs::path(all))).native(), all);
}

}  // namespace
}  // namespace vostrel
