/*
 * Checks the shared helpers against expected answers, from text conversion and wildcards to MD5,
 * safe file replacing and the progress tick. Many tests walk a local table of rows and compare the
 * helper's answer with each row, so a new case is usually a new row. The file tests share a
 * fixture with a temporary folder: they write into it, run a helper, then read back both the
 * content and the list of names, because a leftover temporary file shows up in that list. Files
 * that are written in two steps go through Write or Append and then Commit, and are also dropped
 * halfway to see that the old target stays.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "shared/Dates.h"
#include "shared/FileIo.h"
#include "shared/Md5.h"
#include "shared/Platform.h"
#include "shared/ProgressTick.h"
#include "shared/Text.h"
#include "shared/Wildcard.h"
#include "support/Fakes.h"
#include "support/Files.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::Ymd;

// ---------------------------------------------------------------- Windows-1251

TEST(Cp1251, EveryAssignedByteSurvivesTheRoundTrip) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    // 0x98 has no character in the code page. It decodes to U+FFFD, as the table in the next test
    // shows, and U+FFFD encodes to "?", so this byte cannot come back.
    if (b == 0x98) continue;
    std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(byte)), byte) << "byte " << b;
  }
}

TEST(Cp1251, DecodesTheUpperHalfToTheRightCharacters) {
  // The byte is unsigned so that values from 0x80 up compare and print as positive numbers; it is
  // cast to char only when the input string is built.
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x80, "Ђ"},
      {0x81, "Ѓ"},
      {0x82, "‚"},
      {0x88, "€"},
      {0x8A, "Љ"},
      {0x8F, "Џ"},
      {0x90, "ђ"},
      {0x96, "–"},
      {0x97, "—"},
      {0x98, "\uFFFD"},
      {0x99, "™"},
      {0x9F, "џ"},
      {0xA0, "\u00A0"},
      {0xA1, "Ў"},
      {0xA5, "Ґ"},
      {0xA8, "Ё"},
      {0xAA, "Є"},
      {0xAF, "Ї"},
      {0xB2, "І"},
      {0xB3, "і"},
      {0xB4, "ґ"},
      {0xB8, "ё"},
      {0xB9, "№"},
      {0xBC, "ј"},
      {0xBF, "ї"},
      {0xC0, "А"},
      {0xDF, "Я"},
      {0xE0, "а"},
      {0xFF, "я"},
      {0x41, "A"},
      {0x00, std::string_view("\0", 1).data()},
  };
  for (const Case& c : cases) {
    // A string built from a char pointer ends at the first zero, so the row for byte 0 would
    // expect an empty string. Its expected text is therefore built by length, one zero character.
    std::string expected = c.byte == 0 ? std::string(1, '\0') : std::string(c.utf8);
    // The cast to int prints the byte as a number in the failure message; an unsigned char would
    // be printed as a raw character.
    EXPECT_EQ(Cp1251ToUtf8(std::string(1, static_cast<char>(c.byte))), expected) << int(c.byte);
  }
  // Letters from the upper half and plain ASCII in one string. The space after \xF7 also ends the
  // hex escape, which would otherwise go on through any hex digits that follow.
  EXPECT_EQ(Cp1251ToUtf8("\xCA\xEB\xFE\xF7 KAV"), "Ключ KAV");
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1251("Ключ"), "\xCA\xEB\xFE\xF7");
  // One question mark stands for one character, not for one byte: the three bytes of the first
  // foreign character and the four of the second each shrink to a single "?".
  EXPECT_EQ(Utf8ToCp1251("a日b😀c"), "a?b?c");
  EXPECT_EQ(Utf8ToCp1251("ä"), "?");
  EXPECT_EQ(Utf8ToCp1251("x\xFFy\xD0"), "x?y?");  // broken UTF-8, also cut off at the end
  // The replacement character is valid UTF-8 but has no byte in the code page, so it is lost like
  // any other foreign character.
  EXPECT_EQ(Utf8ToCp1251("\uFFFD"), "?");
}

TEST(Utf8, InvalidBytesRoundTripThroughCodePoints) {
  const std::string raw = "ok\xFF\xC0\x80-\xED\xA0\x80-\xE2\x82";  // stray, overlong, surrogate, truncated
  std::u32string points = ToU32(raw);
  // The code points must keep enough of each bad byte to restore it. Turning bad bytes into U+FFFD
  // would pass for readable text but lose the original bytes here.
  EXPECT_EQ(FromU32(points), raw);
  EXPECT_EQ(points.substr(0, 2), U"ok");
  // ValidUtf8 is the lossy counterpart: its result must be real UTF-8, in which the byte 0xFF
  // cannot occur.
  EXPECT_EQ(ValidUtf8(raw).find('\xFF'), std::string::npos);
  EXPECT_EQ(ValidUtf8("Ёж"), "Ёж");
  // A character beyond U+FFFF is one element here, not a surrogate pair, so lengths and positions
  // in the UTF-32 text count characters.
  EXPECT_EQ(ToU32("Ё😀"), U"Ё😀");
}

// ---------------------------------------------------------------- case mapping

TEST(CaseMapping, LatinAndCyrillicLettersOfTheCodePage) {
  // Each row is used in both directions, so it may hold only letters whose capital leads back to
  // the same small letter.
  struct Case {
    const char* lower;
    const char* upper;
  };
  // The row without cased letters must pass unchanged. In the last row ÿ becomes Ÿ, which is
  // U+0178 and not 0x20 below like the capitals of its neighbours, so a fixed offset for the whole
  // Latin block would fail there.
  const Case cases[] = {
      {"kav6_wks!", "KAV6_WKS!"},
      {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"ё ђ ѓ є ѕ і ї ј љ њ ћ ќ ў џ ґ", "Ё Ђ Ѓ Є Ѕ І Ї Ј Љ Њ Ћ Ќ Ў Џ Ґ"},
      {"0-9 №_~ «»", "0-9 №_~ «»"},
      {"àéþÿ", "ÀÉÞŸ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCase(c.lower), c.upper);
    EXPECT_EQ(LowerCase(c.upper), c.lower);
  }
  EXPECT_EQ(UpperCase("вETA_trial"), "ВETA_TRIAL");  // mixed scripts stay mixed
  // The usual capital of ß is two letters, which a function from one character to one character
  // cannot return, so the letter stays as it is.
  EXPECT_EQ(UpperChar(U'ß'), U'ß');
  EXPECT_EQ(UpperChar(U'é'), U'É');
}

TEST(CaseMapping, BytesThatAreNotUtf8AreKept) {
  const std::string raw = "/keys/\xE0\xE1/a.key";  // a Windows-1251 folder name on a Linux disk
  // Read as Windows-1251 the two bytes are small letters, and raising them would give 0xC0 0xC1,
  // the name of another folder. Only the valid ASCII around them may change.
  EXPECT_EQ(UpperCase(raw), "/KEYS/\xE0\xE1/A.KEY");
  EXPECT_EQ(LowerCase("A\xFF"), "a\xFF");
}

// ---------------------------------------------------------------- small text helpers

TEST(TextHelpers, TrimTakesBlanksAndTabsFromBothEnds) {
  EXPECT_EQ(Trim(" \t a b \t"), "a b");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(Trim("x"), "x");
}

// Runs of the given character shrink to one, and runs at either end vanish altogether. For
// "жжаббжжвж" the leading pair goes, the middle pair becomes one and the last goes, which gives
// "аббжв"; the double "б" stays because it is not the character asked for.
TEST(TextHelpers, SqueezeChar) {
  struct Case {
    const char* text;
    // A whole code point, so that a letter of two UTF-8 bytes can be squeezed as one character.
    char32_t c;
    const char* expected;
  };
  const Case cases[] = {
      {"  KAV   KIS  ", U' ', "KAV KIS"},
      {"     ", U' ', ""},
      {"", U' ', ""},
      {"a b  c", U' ', "a b c"},
      {"ab", U' ', "ab"},
      {"__a___b__", U'_', "a_b"},
      {"a  b", U' ', "a b"},  // exactly four characters: squeezed
      {"a b c", U' ', "a b c"},
      {"жжаббжжвж", U'ж', "аббжв"},
      {" Анти  вирус\xFF\xFF  7 ", U' ', "Анти вирус\xFF\xFF 7"},  // bytes that are not UTF-8 stay
  };
  for (const Case& c : cases) EXPECT_EQ(SqueezeChar(c.text, c.c), c.expected) << c.text;
}

TEST(TextHelpers, SplitKeepsEmptyPiecesAndJoinUndoesIt) {
  // A text with n separators gives n + 1 pieces, empty ones included: two commas give three pieces
  // here, and a lone comma gives two empty ones.
  EXPECT_EQ(Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split(",", ','), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Split("abc", ','), (std::vector<std::string>{"abc"}));
  // The exception to that count: an empty text gives no pieces at all, not one empty piece.
  EXPECT_TRUE(Split("", ',').empty());
  // The separator goes between pieces and not after the last, so the empty middle piece shows as
  // two line breaks in a row.
  EXPECT_EQ(Join({"one", "", "two"}, CRLF), "one\r\n\r\ntwo");
  EXPECT_EQ(Join({}, CRLF), "");
  EXPECT_TRUE(StartsWith("NFR_x", "NFR_"));
  // Every text starts with the empty prefix, while a prefix longer than the text, as below, must
  // answer false without reading past the end.
  EXPECT_TRUE(StartsWith("x", ""));
  EXPECT_FALSE(StartsWith("NF", "NFR"));
}

// ---------------------------------------------------------------- dates

TEST(Dates, IsoFormat) {
  EXPECT_EQ(FormatIsoDate(Ymd(2008, 11, 5), "-"), "2008-11-05");
  EXPECT_EQ(FormatIsoDate(Ymd(2010, 12, 31), "-"), "2010-12-31");
  // NoDate is an ordinary date that gets formatted like any other. Only UnknownDate selects the
  // replacement text in the second argument.
  EXPECT_EQ(FormatIsoDate(NoDate, "-"), "1900-01-01");
  EXPECT_EQ(FormatIsoDate(UnknownDate, "<неизвестно>"), "<неизвестно>");
}

TEST(Dates, RussianFormatWithAndWithoutTime) {
  const char* months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                          "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  for (unsigned m = 1; m <= 12; ++m) {
    // The day has no leading zero here, unlike the ISO form, and the month name is in the
    // genitive. The table counts from 0 and months from 1, hence m - 1.
    EXPECT_EQ(FormatRussianDate(Ymd(2008, m, 5), "?"), std::string("5 ") + months[m - 1] + " 2008г.");
  }
  // The 59 seconds must be cut off and not rounded: the expected time is 09:07, not 09:08. Hours
  // and minutes below ten are padded to two digits.
  LocalDateTime moment{Ymd(2009, 1, 31), 9, 7, 59};
  EXPECT_EQ(FormatRussianDate(moment, true, "?"), "31 января 2009г. 09:07");
  EXPECT_EQ(FormatRussianDate(moment, false, "?"), "31 января 2009г.");
  // Midnight is a time like any other and must be printed as 00:00; zero hours and minutes do not
  // mean that the time is absent.
  moment.Hour = 0;
  moment.Minute = 0;
  EXPECT_EQ(FormatRussianDate(moment, true, "?"), "31 января 2009г. 00:00");
  EXPECT_EQ(FormatRussianDate(NoDate, "?"), "1 января 1900г.");
  EXPECT_EQ(FormatRussianDate(UnknownDate, "<неизвестно>"), "<неизвестно>");
  // An unknown day wins over a known time: the replacement text stands alone, with no hours and
  // minutes behind it.
  EXPECT_EQ(FormatRussianDate(LocalDateTime{UnknownDate, 1, 2, 3}, true, "нет"), "нет");
}

// ---------------------------------------------------------------- wildcards

TEST(Wildcard, PatternLanguage) {
  // Text and pattern are UTF-32, so that "?" and a list in brackets stand for one character even
  // when it is Cyrillic.
  struct Case {
    const char32_t* text;
    const char32_t* pattern;
    bool match;
  };
  // "*" takes any run, even an empty one, "?" one character, "#" one digit and brackets one
  // character of a list. "!" negates only right after the opening bracket: "[_!]" accepts "!", but
  // in "[!!]" the first mark negates and the second is the excluded character, so "!" fails. A
  // hyphen at the edge of a list is itself. The whole text must be used up: "AXBXCX" fails "A*B*C"
  // because an X is left over.
  const Case cases[] = {
      {U"", U"", true},
      {U"", U"*", true},
      {U"", U"?", false},
      {U"A", U"", false},
      {U"ABC", U"ABC", true},
      {U"ABC", U"AB", false},
      {U"ABC", U"A?C", true},
      {U"AC", U"A?C", false},
      {U"KAV7WKS", U"KAV#WKS", true},
      {U"KAVXWKS", U"KAV#WKS", false},
      {U"KAV77WKS", U"KAV#WKS", false},
      {U"X_KAV7_Y", U"*KAV[678][_!]*", true},
      {U"X_KIS8!Y", U"*KIS[678][_!]*", true},
      {U"X_KAV5_Y", U"*KAV[678][_!]*", false},
      {U"KAV6-", U"KAV6[_!]", false},
      {U"5", U"[4-8]", true},
      {U"9", U"[4-8]", false},
      {U"-", U"[-a]", true},
      {U"-", U"[a-]", true},
      {U"B", U"[A-C-]", true},
      {U"9", U"[!4-8]", true},
      {U"5", U"[!4-8]", false},
      {U"!", U"[_!]", true},
      {U"!", U"[!!]", false},
      {U"?", U"[?*#]", true},
      {U"X", U"[?*#]", false},
      {U"[", U"[[]", true},
      {U"AB", U"A[]B", true},   // an empty list stands for nothing
      {U"A[B", U"A[B", true},   // a list never closed is a plain "["
      {U"5", U"[8-4]", false},  // a reversed range holds nothing
      {U"*", U"[*]", true},
      {U"КЛЮЧ_Ё", U"КЛ?Ч_[Ё]", true},
      {U"ИМЯ", U"[А-Я]*", true},
      {U"NFR_KAV", U"NFR_*", true},
      {U"X_NFR_KAV", U"NFR_*", false},
      {U"A!_B=C", U"*!_*=*", true},
      {U"A=B!_C", U"*!_*=*", false},
      {U"ABAB", U"*AB", true},
      {U"ABA", U"*AB", false},
      {U"AXBXC", U"A*B*C", true},
      {U"AXBXCX", U"A*B*C", false},
      {U"MISSISSIPPI", U"M*ISS*PI", true},
      {U"MISSISSIPPI", U"M*ISS*PIX", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match) << FromU32(c.text) << " ~ " << FromU32(c.pattern);
  }
}

TEST(Wildcard, HostilePatternsFinishQuickly) {
  // A backtracking matcher needs exponential time here; this one does not.
  std::u32string text(5000, U'A');
  std::u32string pattern;
  // Thirty stars over five thousand equal letters: each star can end almost anywhere, so trying
  // every split in turn would multiply the choices star by star.
  for (int i = 0; i < 30; ++i) pattern += U"*A";
  // The text holds no B, so the answer is no whatever the stars take. This is the costly case,
  // since no early success can cut the search short.
  EXPECT_FALSE(WildcardMatch(text, pattern + U"B"));
  EXPECT_TRUE(WildcardMatch(text, pattern));
  // The last star may take nothing and the "?" takes the final B.
  EXPECT_TRUE(WildcardMatch(text + U"B", pattern + U"*?"));
}

// ---------------------------------------------------------------- MD5

TEST(Md5, ReferenceVectors) {
  struct Case {
    std::string input;
    const char* hex;
  };
  // MD5 adds at least nine bytes, one marker and eight for the length, and fills up to a multiple
  // of 64. So 55 bytes still fit one block (55 + 9 = 64) while 56 need a second, and 119 is the
  // same edge for two blocks.
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Lengths around the padding boundaries.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
      {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
      {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
  };
  for (const Case& c : cases) {
    // The span only points into the row's string, which outlives the call. The cast is needed
    // because the digest works on unsigned bytes and the string holds char.
    auto bytes =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size());
    EXPECT_EQ(DigestHex(Md5(bytes)), c.hex) << "length " << c.input.size();
  }
}

TEST(Md5, ManyAtOnceGiveEachMessagesOwnDigest) {
  // Side by side in the lanes: messages of every length around the padding
  // boundaries, of very different lengths in one group, and groups that do
  // not fill all lanes; each digest must be the one of its own message.
  std::mt19937 random(5);
  // The generator has a fixed seed and its output sequence is laid down by the standard, so the
  // lengths and contents below are the same in every run and a failure can be repeated.
  std::vector<std::vector<std::uint8_t>> texts;
  for (std::size_t size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 5000, 32768, 300, 3})
    texts.emplace_back(size);
  // Forty lengths from 0 to 8999 join the sixteen chosen ones, 56 messages in all.
  for (int i = 0; i < 40; ++i) texts.emplace_back(random() % 9000);
  for (std::vector<std::uint8_t>& text : texts)
    for (std::uint8_t& byte : text) byte = static_cast<std::uint8_t>(random());
  // The groups are prefixes of the list: the first nine are the short messages of 0 to 120 bytes,
  // and only the full set mixes in the one of 32768.
  for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{9}, texts.size()}) {
    SCOPED_TRACE(count);
    // The spans refer to the bytes inside texts, so texts must not be changed or resized from here
    // on.
    std::vector<std::span<const std::uint8_t>> messages(texts.begin(),
                                                        texts.begin() + static_cast<std::ptrdiff_t>(count));
    // The result vector is sized before the call, one place per message, and place i belongs to
    // message i.
    std::vector<Md5Digest> digests(count);
    Md5Many(messages, digests);
    // The single-message function serves as the reference; the vectors of the test before are what
    // ties it to the standard's digests.
    for (std::size_t i = 0; i < count; ++i)
      EXPECT_EQ(digests[i], Md5(messages[i])) << "length " << messages[i].size();
  }
}

// ---------------------------------------------------------------- files

class FileIoTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for every test, so each test works in a TempDir of its own
  // and finds no files of another.
  TempDir dir;

  void Write(const fs::path& p, const std::string& bytes) { test::PutFile(p, bytes); }
  std::string Read(const fs::path& p) { return test::Slurp(p); }
  std::vector<std::string> Names() { return test::NamesIn(dir.path()); }
};

// The longest name of letter repeated and ".key" that the file system of
// folder takes, found by trying: the limit counts bytes on Linux (so two
// per Cyrillic letter) and UTF-16 units on Windows.
std::string LongestName(const fs::path& folder, const std::string& letter) {
  // Builds a candidate name. The letter is a string because a Cyrillic one takes two bytes in
  // UTF-8.
  const auto name = [&](std::size_t letters) {
    std::string text;
    for (std::size_t i = 0; i < letters; ++i) text += letter;
    return text + ".key";
  };
  const auto fits = [&](std::size_t letters) {
    const fs::path path = folder / PathFromUtf8(name(letters));
    // The stream is a temporary that closes at the end of this statement, before the removal
    // below; Windows would not remove a file that is still open.
    const bool made = static_cast<bool>(std::ofstream(path));
    std::error_code ec;
    // The error code form does not throw when the file was never made, which is the normal outcome
    // for a name that is too long.
    fs::remove(path, ec);
    return made;
  };
  // The search keeps two bounds: fitting is a count taken to fit and tooLong one taken not to.
  // They start from assumptions, one letter and 1024 letters, that are not tried themselves.
  std::size_t fitting = 1;
  std::size_t tooLong = 1024;
  while (tooLong - fitting > 1) {
    // Each round halves the gap until the bounds are neighbours, about ten tries in all. With a
    // limit of 255 bytes the result is 251 Latin letters plus the four of ".key", or 125 Cyrillic
    // ones, which make 254 bytes.
    const std::size_t middle = (fitting + tooLong) / 2;
    (fits(middle) ? fitting : tooLong) = middle;
  }
  return name(fitting);
}

TEST_F(FileIoTest, ReadWholeFileGivesExactBytesWithinTheLimit) {
  // The length is given because the content holds a zero byte, at which a plain literal would end.
  // The carriage return and line feed would expose reading in text mode.
  const std::string content("KL\0\xFF\r\n", 6);
  Write(dir / "k.key", content);
  auto data = ReadWholeFile(dir / "k.key");
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), content);
  // The limit is inclusive: a file of six bytes passes with 6 and is refused with 5.
  EXPECT_TRUE(ReadWholeFile(dir / "k.key", 6));
  EXPECT_FALSE(ReadWholeFile(dir / "k.key", 5));
  EXPECT_FALSE(ReadWholeFile(dir / "missing.key"));
  EXPECT_FALSE(ReadWholeFile(dir.path()));  // a folder is no file
  Write(dir / "empty", "");
  // An empty file is a success with no bytes, so callers must test the result itself and not
  // whether data came back.
  ASSERT_TRUE(ReadWholeFile(dir / "empty"));
  EXPECT_TRUE(ReadWholeFile(dir / "empty")->empty());
}

// One reader for many files keeps the folder of the last one open: files
// of the same folder, of another, and back again each come out whole, and a
// file that is not there is told as such.
TEST_F(FileIoTest, OneReaderReadsFileAfterFileAcrossFolders) {
  Write(dir / "a" / "x.key", "ax");
  Write(dir / "a" / "y.key", "ay");
  Write(dir / "b" / "x.key", "bx");
  SizedFileReader reader;
  Bytes data;
  std::uintmax_t size = 0;
  // The order matters: the second file reuses the folder of the first, the third changes it, and
  // the fourth returns to the first folder after it was left.
  for (const char* name : {"a/x.key", "a/y.key", "b/x.key", "a/x.key"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(reader.Read(dir / fs::path(name).make_preferred(), 1, 10, size, data));
    // Each file holds its folder letter and its name letter, so "b/x.key" holds "bx". Bytes from
    // the same name in the wrong folder would be caught.
    EXPECT_EQ(std::string(data.begin(), data.end()), (std::string{name[0], name[2]}));
  }
  // The size still holds 2 from the last read and must be set back to 0. The next read then shows
  // that a miss leaves the reader usable.
  EXPECT_FALSE(reader.Read(dir / "a" / "gone.key", 1, 10, size, data));
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(reader.Read(dir / "a" / "y.key", 1, 10, size, data));
  EXPECT_EQ(size, 2u);
}

TEST_F(FileIoTest, ReadingReusesTheBuffer) {
  Write(dir / "k.key", "0123456789");
  Bytes data(40000, 0xEE);  // a larger file's bytes from before
  ASSERT_TRUE(ReadWholeFile(dir / "k.key", 10, data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");
  std::uintmax_t size = 0;
  // Both ends of the range are inclusive, so 10 to 10 accepts exactly this file.
  ASSERT_TRUE(ReadSizedFile(dir / "k.key", 10, 10, size, data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");
  // Out of range: the size is told, nothing is read.
  for (const auto& [from, to] : {std::pair{11, 20}, std::pair{1, 9}}) {
    // The first range starts above the ten bytes and the second ends below them. The buffer still
    // held the file's bytes before the first refusal, so it must be emptied and not left as it
    // was.
    EXPECT_FALSE(ReadSizedFile(dir / "k.key", from, to, size, data));
    EXPECT_EQ(size, 10u);
    EXPECT_TRUE(data.empty());
  }
  // A range from 0 would admit an empty file, so a size of 0 alone does not tell missing from
  // empty; the returned value does.
  EXPECT_FALSE(ReadSizedFile(dir / "missing.key", 0, 100, size, data));
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(ReadSizedFile(dir.path(), 0, 100, size, data)) << "a folder";
  EXPECT_EQ(size, 0u);
  EXPECT_FALSE(ReadWholeFile(dir / "k.key", 9, data));
  EXPECT_TRUE(data.empty());
}

TEST_F(FileIoTest, WriteCreatesAndReplacesLeavingNoTemporaryFile) {
  FileResult written = WriteFileReplacing(dir / "out.txt", std::string_view("first"));
  ASSERT_TRUE(written) << written.Text();
  EXPECT_EQ(Read(dir / "out.txt"), "first");
  written = WriteFileReplacing(dir / "out.txt", std::string_view("second\r\n"));
  ASSERT_TRUE(written) << written.Text();
  EXPECT_EQ(Read(dir / "out.txt"), "second\r\n");
  // A temporary file left beside the target would appear here as a second name.
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
}

TEST_F(FileIoTest, FailedWriteKeepsTheOldTargetAndCleansUp) {
  // A folder standing where the file should go cannot be replaced.
  fs::create_directory(dir / "taken");
  Write(dir / "taken" / "inner", "keep");
  FileResult written = WriteFileReplacing(dir / "taken", std::string_view("new"));
  // The kind of failure tells a folder in the way from a parent folder that is missing, which the
  // second half of the test expects as Missing.
  EXPECT_EQ(written.Failure(), FileFailure::NotAFile) << written.Text();
  EXPECT_NE(written.Text().find("taken"), std::string::npos) << written.Text();
  EXPECT_EQ(Read(dir / "taken" / "inner"), "keep");
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});

  // A folder that does not exist.
  written = WriteFileReplacing(dir / "nowhere" / "x.txt", std::string_view("new"));
  EXPECT_EQ(written.Failure(), FileFailure::Missing) << written.Text();
  EXPECT_EQ(FailureLine(written), "Причина: папка не найдена.");
}

TEST_F(FileIoTest, APendingFileIsUnseenUntilCommittedAndGoneWhenDropped) {
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  // Both ways of holding the bytes before the commit must behave alike. Asking for an unnamed file
  // is a wish: where the folder does not support one, a named file is expected instead.
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed where the system has it" : "named");
    // The second round must not see the files and the folder that the first one leaves behind.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    // While pending, an unnamed file is not in the folder at all.
    const std::size_t whilePending = unnamed && test::UnnamedFilesIn(dir.path()) ? 1 : 2;
    Write(dir / "t.txt", "old");
    {
      // The inner block ends the life of the pending file without a commit, which is what drops
      // it.
      PendingFile file(unnamed);
      ASSERT_TRUE(file.Write(dir / "t.txt", bytes));
      EXPECT_TRUE(file.Pending());
      EXPECT_EQ(Read(dir / "t.txt"), "old") << "the target is untouched until the commit";
      EXPECT_EQ(Names().size(), whilePending);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"}) << "dropped uncommitted: removed";

    // Declared outside the block so that it outlives the object it takes the file from.
    PendingFile moved;
    {
      PendingFile file(unnamed);
      ASSERT_TRUE(file.Write(dir / "t.txt", bytes));
      // The source is destroyed right after this, and it must no longer regard the file as its
      // own, or its end would remove what the new owner still has to commit.
      moved = std::move(file);
      EXPECT_FALSE(file.Pending());
    }
    EXPECT_TRUE(moved.Pending()) << "a moved pending file lives on in its new owner";
    EXPECT_EQ(Names().size(), whilePending);
    ASSERT_TRUE(moved.Commit());
    EXPECT_FALSE(moved.Pending());
    EXPECT_EQ(Read(dir / "t.txt"), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"});

    // New targets take the name directly; a target in the way, here a
    // folder, fails the commit, which takes its written file with it.
    PendingFile fresh(unnamed);
    ASSERT_TRUE(fresh.Write(dir / "u.txt", bytes));
    ASSERT_TRUE(fresh.Commit());
    EXPECT_EQ(Read(dir / "u.txt"), "new");
    fs::create_directory(dir / "taken");
    Write(dir / "taken" / "inner", "keep");
    PendingFile blocked(unnamed);
    // Writing succeeds although the target is a folder; the obstacle is expected to show only at
    // the commit.
    ASSERT_TRUE(blocked.Write(dir / "taken", bytes));
    const FileResult committed = blocked.Commit();
    EXPECT_FALSE(committed);
    EXPECT_FALSE(committed.Text().empty());
    // A failed commit also ends the pending state, so there is nothing left to try again with this
    // object.
    EXPECT_FALSE(blocked.Pending());
    EXPECT_EQ(Names(), (std::vector<std::string>{"t.txt", "taken", "u.txt"}));
    EXPECT_EQ(Read(dir / "taken" / "inner"), "keep");
  }
}

TEST_F(FileIoTest, NamesOfTheLongestLengthAreWrittenAndReplaced) {
  // The longest name the file system takes, in Latin letters and in
  // Cyrillic ones; a temporary name that grew with the target's would not
  // fit beside either.
  const std::string latin = LongestName(dir.path(), "k");
  const std::string cyrillic = LongestName(dir.path(), "Я");
  // Had no tried name fitted, the search would end at one letter, a name of five or six bytes.
  // This stops the test before it draws conclusions from such a name.
  ASSERT_GT(latin.size(), 16u);
  ASSERT_GT(cyrillic.size(), 16u);
  ASSERT_TRUE(fs::is_empty(dir.path()));

  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed where the system has it" : "named");
    for (const std::string& name : {latin, cyrillic}) {
      SCOPED_TRACE(name.size());
      const fs::path target = dir / PathFromUtf8(name);
      // The first round creates the file and the second replaces it, so both ways to the final
      // name are taken at full length.
      for (const std::string content : {"first", "second, replacing"}) {
        PendingFile file(unnamed);
        FileResult written = file.Write(
            target, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
        ASSERT_TRUE(written) << written.Text();
        written = file.Commit();
        ASSERT_TRUE(written) << written.Text();
        EXPECT_EQ(Read(target), content);
        EXPECT_EQ(Names(), std::vector<std::string>{name});
      }
      // The next name must find an empty folder, as the check above allows one name only.
      fs::remove(target);
    }
  }
  // One letter more than the longest that fits must fail with a reason and leave no temporary
  // file.
  const FileResult tooLong = WriteFileReplacing(dir / ("k" + latin), std::string_view("x"));
  EXPECT_FALSE(tooLong);
  EXPECT_FALSE(tooLong.Text().empty());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(FileIoTest, CopyKeepsTheTargetOnAMissingSource) {
  Write(dir / "src.key", "key bytes");
  const FileResult copied = CopyFileReplacing(dir / "src.key", dir / "copy.key");
  ASSERT_TRUE(copied) << copied.Text();
  EXPECT_EQ(Read(dir / "copy.key"), "key bytes");

  Write(dir / "target", "old");
  const FileResult absent = CopyFileReplacing(dir / "absent.key", dir / "target");
  EXPECT_FALSE(absent);
  // The message must name the source, since that is the file at fault and not the target.
  EXPECT_NE(absent.Text().find("absent.key"), std::string::npos) << absent.Text();
  EXPECT_EQ(Read(dir / "target"), "old");
}

TEST_F(FileIoTest, ACopyIsWholeUnderItsNameOrNothingWithTheReason) {
  std::string bytes(100000, '\0');
  // The bytes repeat every 251 places, a prime, so the pattern does not line up with blocks of a
  // power of two; a block lost or copied to the wrong place changes the content.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  Write(dir / "src.key", bytes);
  // One buffer serves all four rounds, so what an earlier copy left in it must not leak into a
  // later one.
  Bytes buffer;
  for (bool unnamed : {true, false}) {
    for (bool held : {true, false}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (held ? ", folder held open" : ""));
      fs::remove_all(dir / "out");
      fs::create_directory(dir / "out");
      // Opened after the folder is made anew, since a handle from the round before would belong to
      // the removed one. It closes at the end of the round, before the next removal.
      const OpenFolder folder(dir / "out");
      // Null means that the copy gets no open folder and has the path alone to go by.
      const OpenFolder* open = held ? &folder : nullptr;

      PendingFile copy(unnamed);
      const FileResult written = copy.WriteCopyOf(dir / "src.key", dir / "out" / "copy.key", buffer, open);
      ASSERT_TRUE(written) << written.Text();
      EXPECT_FALSE(fs::exists(dir / "out" / "copy.key")) << "no name before the commit";
      ASSERT_TRUE(copy.Commit());
      EXPECT_EQ(Read(dir / "out" / "copy.key"), bytes);

      // A source gone since it was listed: the reading's failure, and
      // nothing left behind.
      PendingFile missing(unnamed);
      const FileResult failed = missing.WriteCopyOf(dir / "gone.key", dir / "out" / "gone.key", buffer, open);
      // Unreadable sets a lost source apart from a missing target folder, which is reported as
      // Missing and leads to another line for the user.
      EXPECT_EQ(failed.Failure(), FileFailure::Unreadable) << failed.Text();
      EXPECT_EQ(FailureLine(failed), "Причина: исходный файл не читается.");
      EXPECT_FALSE(missing.Pending());
      EXPECT_EQ(test::NamesIn(dir / "out"), std::vector<std::string>{"copy.key"});
    }
  }
}

TEST_F(FileIoTest, AStreamedFileAppearsWholeOnCommitOrNotAtAll) {
  Write(dir / "t.txt", "old");
  {
    StreamedFile file(dir / "t.txt");
    EXPECT_TRUE(file.Append("first\r\n"));
    // An empty piece counts as success and adds nothing, so callers need not filter such pieces
    // out.
    EXPECT_TRUE(file.Append(""));
    // A large piece after a small one, so that both sizes pass through the same stream in order.
    EXPECT_TRUE(file.Append(std::string(100000, 'x')));
    EXPECT_EQ(Read(dir / "t.txt"), "old") << "the target is untouched while the pieces come";
    const FileResult committed = file.Commit();
    ASSERT_TRUE(committed) << committed.Text();
  }
  EXPECT_EQ(Read(dir / "t.txt"), "first\r\n" + std::string(100000, 'x'));
  EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"});

  {
    StreamedFile dropped(dir / "t.txt");
    EXPECT_TRUE(dropped.Append("half"));
  }
  EXPECT_EQ(Read(dir / "t.txt"), "first\r\n" + std::string(100000, 'x'));
  EXPECT_EQ(Names(), std::vector<std::string>{"t.txt"}) << "dropped uncommitted: removed";

  // A folder standing where the file should go, and a folder that does not
  // exist: nothing is replaced and nothing is left behind.
  fs::create_directory(dir / "taken");
  Write(dir / "taken" / "inner", "keep");
  for (const fs::path& target : {dir / "taken", dir / "nowhere" / "x.txt"}) {
    SCOPED_TRACE(PathText(target));
    StreamedFile file(target);
    // The result is ignored on purpose: the test requires the failure to be known by the commit,
    // whether or not the first piece is taken.
    file.Append("new");
    const FileResult committed = file.Commit();
    EXPECT_FALSE(committed);
    EXPECT_FALSE(committed.Text().empty());
    // After a failed commit the stream stays closed to further pieces.
    EXPECT_FALSE(file.Append("more"));
  }
  EXPECT_EQ(Read(dir / "taken" / "inner"), "keep");
  EXPECT_EQ(Names(), (std::vector<std::string>{"t.txt", "taken"}));
}

TEST(PathText, CyrillicAndOtherScriptsRoundTripThroughPaths) {
  for (const std::string text : {"Ключи", "!Отсортировано 2008-11-05", "Pабочие", "ключ 😀.key", "日本"}) {
    const fs::path path = PathFromUtf8(text);
    EXPECT_EQ(PathUtf8(path), text);
    EXPECT_EQ(PathText(path), text);
    // Joining must put exactly one separator of the system between the parts and leave the text of
    // the second part unchanged.
    EXPECT_EQ(PathUtf8(PathFromUtf8("keys") / path), "keys" + std::string(1, PathSeparator) + text);
  }
}

// The joined text must name what the path objects' own join names, with no
// separator doubled after a root or a folder that already ends in one.
TEST(PathText, JoinedPathsNameWhatTheJoinedPathObjectsName) {
  const std::string sep(1, PathSeparator);
  // The folders cover a relative one, an absolute one, one that ends in a separator, the bare root
  // and a nested Cyrillic one.
  const std::string folders[] = {"keys", "/keys", "keys" + sep, sep, "Ключи" + sep + "!Отсортировано"};
  for (const std::string& folder : folders) {
    for (const std::string& relative : {std::string("a.key"), "Рабочие" + sep + "ключ.key"}) {
      const fs::path expected = PathFromUtf8(folder) / PathFromUtf8(relative);
      EXPECT_EQ(fs::path(JoinedPathUtf8(PathFromUtf8(folder), relative)), expected) << folder;
      // Paths compare part by part, which can overlook a doubled separator. The native strings are
      // compared character by character and cannot.
      EXPECT_EQ(JoinedPath(PathFromUtf8(folder), PathFromUtf8(relative).native()), expected.native())
          << folder;
    }
  }
}

// ---------------------------------------------------------------- progress tick

TEST(ProgressTickTest, AnswersOnlyAfterMoreThan100MsEvenAcrossTheWrap) {
  test::FakePlatform os;
  // The test sets the tick itself before each call, and the step is set to zero so that the clock
  // does not move on its own.
  os.TickStep = 0;
  ProgressTick tick(os);
  struct Step {
    std::uint32_t now;
    bool expected;
  };
  // The steps share one ProgressTick and must stay in this order: a true answer makes its time the
  // new reference, a false one leaves the old. So 150 is 49 after 101 and false, while 202 is
  // again measured from 101 and true; measured from 150 it would be only 52.
  const Step steps[] = {
      {100, false},          // the stored value starts at 0; exactly 100 is not enough
      {101, true},           //
      {150, false},          //
      {202, true},           //
      {150, false},          // backwards by less than 100
      {50, true},            // backwards by 152: the absolute difference counts
      {0xFFFFFFF0u, false},  // 66 back across the wrap
      {0xFFFFFF00u, true},   // 306 back across the wrap
      {0x10u, true},         // 272 forward across the wrap
      {0x20u, false},        //
      {0xFFFFFF00u, true},   //
      {0xFFFFFFD0u, true},   //
      {0x30u, false},        // 96 forward across the wrap
      {0x40u, true},         // 112 forward across the wrap
  };
  for (const Step& s : steps) {
    os.Tick = s.now;
    EXPECT_EQ(tick(), s.expected) << s.now;
  }
}

// ---------------------------------------------------------------- system platform

TEST(SystemPlatformTest, ReadsTheEnvironmentAndTheClock) {
  SystemPlatform os("/opt/vostrel/Vostrel");
  EXPECT_FALSE(os.Environment("VOSTREL_SURELY_UNSET_VARIABLE_4711"));
  const char* path = std::getenv("PATH");
  // PATH may be unset, and building a string from a null pointer is undefined, so the comparison
  // is skipped then.
  if (path != nullptr) {
    EXPECT_EQ(os.Environment("PATH"), std::string(path));
  }
  LocalDateTime now = os.Now();
  // The exact time cannot be known here, so only its form is checked: a day that exists in the
  // calendar, a plausible year and an hour from 0 to 23.
  EXPECT_TRUE(now.Day.ok());
  EXPECT_GE(now.Day.year(), std::chrono::year{2000});
  EXPECT_GE(now.Hour, 0);
  EXPECT_LT(now.Hour, 24);
  EXPECT_EQ(os.ProgramPath(), fs::path("/opt/vostrel/Vostrel"));
}

}  // namespace
}  // namespace vostrel
