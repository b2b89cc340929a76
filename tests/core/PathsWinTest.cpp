// Paths on Windows: UTF-8 through the wide API, the same-file check by the
// system's own identity, names compared as its file systems compare them,
// and the long form of a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shared/Paths.h"
#include "shared/Text.h"
#include "support/Fakes.h"
#include "support/Files.h"
#include "support/FilesWin.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

TEST(PathsWin, Utf8TextBecomesWideNamesAndBack) {
  struct Case {
    const char* utf8;
    const wchar_t* wide;
  };
  const Case cases[] = {
      {"Ключи", L"\u041A\u043B\u044E\u0447\u0438"},
      {"Pабочие\\ТRIAL_KIS7.key", L"P\u0430\u0431\u043E\u0447\u0438\u0435\\\u0422RIAL_KIS7.key"},
      {"ёЁ №1 «x»", L"\u0451\u0401 \u21161 \u00ABx\u00BB"},
      {"😀.key", L"\xD83D\xDE00.key"},  // outside the basic plane: a surrogate pair
      {"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(PathFromUtf8(c.utf8).native(), c.wide);
    EXPECT_EQ(PathUtf8(fs::path(c.wide)), c.utf8);
    EXPECT_EQ(PathText(fs::path(c.wide)), c.utf8);
  }
}

TEST(PathsWin, NamesThatAreNoValidUtf16KeepTheirOwnForm) {
  // A lone surrogate, which a Windows name may hold, comes out as the three
  // bytes UTF-8 would give it and goes back unchanged; a message shows its
  // code unit. Bytes that are no UTF-8 at all become U+FFFD.
  const fs::path lone(std::wstring(L"a\xD800z.key"));
  EXPECT_EQ(PathUtf8(lone), "a\xED\xA0\x80z.key");
  EXPECT_EQ(PathFromUtf8(PathUtf8(lone)), lone);
  EXPECT_EQ(PathText(lone), "a\\uD800z.key");
  EXPECT_EQ(PathFromUtf8("x\xFFy\xC0\x80z\xE2\x82").native(), L"x\xFFFDy\xFFFD\xFFFDz\xFFFD\xFFFD");
}

// Shown: lone surrogates as their code units, apart from each other and
// from a pair, controls escaped, backslashes as the separators they are.
// As lossless text every name comes back.
TEST(PathsWin, NamesWithLoneSurrogatesAreShownAndCarried) {
  struct Case {
    std::wstring Name;
    std::string Shown;
    std::u32string Points;  // what a reader of the lossless text sees
  };
  const Case cases[] = {
      {L"C:\\Keys\\\xDC80\xDBFF.key", "C:\\Keys\\\\uDC80\\uDBFF.key", U"C:\\Keys\\\xDC80\xDBFF.key"},
      {L"\xD83D\xDE00\xD83D", "😀\\uD83D", U"\x1F600\xD83D"},
      {L"\xDE00\xD83D\xDE00", "\\uDE00😀", U"\xDE00\x1F600"},
      {L"C:\\new\nline\tКлючи", "C:\\new\\x0Aline\\x09Ключи", U"C:\\new\nline\tКлючи"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    const fs::path path(c.Name);
    EXPECT_EQ(PathText(path), c.Shown);
    EXPECT_EQ(FromGeneralizedUtf8(PathLosslessText(path)), c.Points);
    EXPECT_EQ(PathFromLosslessText(PathLosslessText(path)).native(), c.Name);
  }
}

class SameFileWin : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path key = dir / PathFromUtf8("Ключ Касперского.key");
  SameFileWin() { test::PutFile(key, "key"); }
};

TEST_F(SameFileWin, AnotherSpellingOfAnExistingFileIsTheSameFile) {
  std::vector<fs::path> spellings = {
      key,
      dir / PathFromUtf8("КЛЮЧ КАСПЕРСКОГО.KEY"),
      dir / "." / PathFromUtf8("Ключ Касперского.key"),
      dir / "sub" / ".." / PathFromUtf8("ключ касперского.Key"),
      PathFromUtf8(test::GenericUtf8(key)),  // "/" between the parts
      LongPath(key),
  };
  wchar_t shortName[MAX_PATH * 2];
  const DWORD length = GetShortPathNameW(key.c_str(), shortName, MAX_PATH * 2);
  ASSERT_GT(length, 0u);
  EXPECT_NE(fs::path(shortName), key) << "a short 8.3 name differs from the long one";
  spellings.push_back(fs::path(shortName));
  ASSERT_TRUE(CreateHardLinkW(LongPath(dir / "link.key").c_str(), LongPath(key).c_str(), nullptr));
  spellings.push_back(dir / "link.key");
  wchar_t current[MAX_PATH * 2];
  GetCurrentDirectoryW(MAX_PATH * 2, current);
  if (fs::path(current).root_name() == key.root_name()) spellings.push_back(fs::relative(key));

  for (const fs::path& spelling : spellings) {
    SCOPED_TRACE(PathText(spelling));
    EXPECT_TRUE(IsSameFile(spelling, key));
    EXPECT_TRUE(IsSameFile(key, spelling));
  }
  // The folders as well.
  EXPECT_TRUE(IsSameFile(dir.path(), dir / "sub" / ".."));
}

TEST_F(SameFileWin, OtherFilesAreOtherFiles) {
  test::PutFile(dir / "other.key", "key");  // the same bytes
  const fs::path moved = dir / "moved";
  fs::create_directory(moved);
  EXPECT_FALSE(IsSameFile(key, dir / "other.key"));
  EXPECT_FALSE(IsSameFile(key, dir.path()));
  EXPECT_FALSE(IsSameFile(key, moved / PathFromUtf8("Ключ Касперского.key")));
}

TEST_F(SameFileWin, WhereOneIsMissingOnlyLetterCaseMayDiffer) {
  struct Case {
    fs::path a, b;
    bool same;
  };
  const Case cases[] = {
      {dir / PathFromUtf8("Новый.key"), dir / PathFromUtf8("НОВЫЙ.KEY"), true},
      {dir / PathFromUtf8("новый.key"), dir / "sub" / ".." / PathFromUtf8("НОВЫЙ.key"), true},
      {key, dir / PathFromUtf8("Ключ Касперского.key.bak"), false},
      {dir / "a.key", dir / "b.key", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PathText(c.a) + " ~ " + PathText(c.b));
    EXPECT_EQ(IsSameFile(c.a, c.b), c.same);
    EXPECT_EQ(IsSameFile(c.b, c.a), c.same);
  }
}

TEST(PathsWin, EntryNamesMatchAsTheFileSystemsMatchThem) {
  struct Case {
    const char* name;
    const char* expected;
    bool same;
  };
  const Case cases[] = {
      {"Ignored", "Ignored", true},   {"iGNORED", "Ignored", true}, {"IGNORED", "Ignored", true},
      {"Ignored2", "Ignored", false}, {"Ignore", "Ignored", false}, {"Ignored ", "Ignored", false},
      {"ПАПКА", "папка", true},       {"Ёлка", "ёЛКА", true},       {"Папка", "Пaпка", false},  // Latin a
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.expected);
    EXPECT_EQ(SameEntryName(PathFromUtf8(c.name), c.expected), c.same);
  }
}

TEST(PathsWin, TheLongFormIsTheFullPathTidiedWithThePrefix) {
  wchar_t current[MAX_PATH * 2];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, current);
  std::wstring here(current, length);
  if (!here.ends_with(L"\\")) here += L"\\";
  struct Case {
    std::wstring path, expected;
  };
  const Case cases[] = {
      {L"C:\\keys\\a.key", L"\\\\?\\C:\\keys\\a.key"},
      {L"C:/keys/sub/../a.key", L"\\\\?\\C:\\keys\\a.key"},
      {L"C:\\keys\\.\\con.key", L"\\\\?\\C:\\keys\\con.key"},
      {L"\\\\server\\share\\a.key", L"\\\\?\\UNC\\server\\share\\a.key"},
      {L"\\\\?\\C:\\keys\\a.key", L"\\\\?\\C:\\keys\\a.key"},
      {L"\\\\.\\NUL", L"\\\\.\\NUL"},
      {L"C:\\keys\\name. \\a.key.", L"\\\\?\\C:\\keys\\name\\a.key"},
      {L"a.key", L"\\\\?\\" + here + L"a.key"},
      {L"\\keys\\a.key", L"\\\\?\\" + here.substr(0, 2) + L"\\keys\\a.key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PathText(c.path));
    EXPECT_EQ(LongPath(c.path).native(), c.expected);
  }
  const std::wstring deep = L"C:\\" + std::wstring(400, L'\u044F') + L"\\a.key";
  EXPECT_EQ(LongPath(deep).native(), L"\\\\?\\" + deep);
}

}  // namespace
}  // namespace vostrel
