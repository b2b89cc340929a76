// Writes the seed corpus of every fuzz target into a folder of its own name
// under the folder given, made with the fixture builders rather than kept as
// binary files: valid keys of typical sizes and near the size limit (a
// fuzzer that starts from short inputs never grows them that far), damaged
// keys, sound and damaged black lists, settings files, command lines and
// pattern-name pairs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace {

using namespace vostrel;
using namespace vostrel::test;
using Bytes = std::vector<std::uint8_t>;

// Builds the seeds in memory and writes each to a folder named after its fuzz target under gRoot,
// which main sets before anything else because Put reads it. main then clears the old tree and
// runs the seed functions one after another. Keys go unchanged to three targets; black lists go to
// one as they are and, for a chosen few, to another with an answer byte in front. Text seeds reach
// Put through PutText. A standard exception on the way ends the run with exit code 1 and leaves
// the tree partly written.
std::filesystem::path gRoot;

// An existing file is replaced without notice, so names have to be unique within a target.
// Failures are thrown and reported by main.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path folder = gRoot / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
}

// Bytes pass through unchanged, embedded NULs and line ends included, because the view carries its
// length and Put writes in binary mode.
void PutText(const std::string& target, const std::string& name, std::string_view text) {
  Put(target, name, Bytes(text.begin(), text.end()));
}

// The first of each pair becomes a file name, so it must be unique and valid as one.
std::vector<std::pair<std::string, Bytes>> Keys() {
  std::vector<std::pair<std::string, Bytes>> keys;
  for (unsigned i = 0; i < 12; ++i)
    keys.emplace_back("typical-" + std::to_string(i), BuildKey(TypicalKey(i)));

  KeyFields plain;
  keys.emplace_back("plain", BuildKey(plain));
  KeyFields smallest;
  // The lower edge of the size range that FuzzReadKey.cpp accepts; "truncated-255" below falls
  // just short of it.
  smallest.TotalSize = 256;
  smallest.ProductName = "KAV";
  keys.emplace_back("smallest", BuildKey(smallest));

  // Near the size limit: the fields behind many interleaved groups.
  KeyFields largest = TypicalKey(3);
  // The upper edge of the same range. The seed "one-over", at 32769 bytes, is the first size
  // refused.
  largest.TotalSize = 32768;
  largest.Signature2 = true;
  keys.emplace_back("largest", BuildKey(largest));
  KeyFields lateFields = TypicalKey(4);
  lateFields.TotalSize = 32768;
  // Of 32768 bytes, 32000 are filler ahead of the fields, so at most 768 remain for everything
  // else and a parser has to walk almost the whole file to find them.
  lateFields.FillerBeforeFields = 32000;
  keys.emplace_back("late-fields", BuildKey(lateFields));
  KeyFields oneOver = TypicalKey(5);
  oneOver.TotalSize = 32769;
  keys.emplace_back("one-over", BuildKey(oneOver));
  KeyFields nearLimit = TypicalKey(6);
  nearLimit.TotalSize = 32700;
  nearLimit.EscapeMarkers = true;
  keys.emplace_back("near-limit", BuildKey(nearLimit));

  KeyFields nfr;
  nfr.ProductName = "Kaspersky Internet Security 7.0 (NFR). Russian Edition";
  keys.emplace_back("nfr-basis", BuildKey(nfr));
  KeyFields cyrillic;
  // Cyrillic in a single-byte code page, not UTF-8: 0xC0 can never begin a UTF-8 character.
  // FuzzReadKey.cpp requires the product name to come out as valid UTF-8, so the text has to be
  // converted.
  cyrillic.ProductName = "\xC0\xED\xF2\xE8\xE2\xE8\xF0\xF3\xF1  \xCA\xE0\xF1\xEF\xE5\xF0\xF1\xEA\xEE\xE3\xEE";
  cyrillic.LicenceType = 3;
  keys.emplace_back("cyrillic-name", BuildKey(cyrillic));
  KeyFields lowerMagic;
  // Equals "KLsw" only when case is ignored, as StartsAsKey in FuzzReadKey.cpp compares it.
  lowerMagic.Magic = "klSW";
  keys.emplace_back("lower-magic", BuildKey(lowerMagic));
  KeyFields klkf;
  klkf.Magic = "KLKF";
  keys.emplace_back("klkf", BuildKey(klkf));
  KeyFields avp;
  avp.Magic = "AVP ";
  keys.emplace_back("avp", BuildKey(avp));
  KeyFields noMinor;
  noMinor.ProductMinor.reset();
  keys.emplace_back("no-minor", BuildKey(noMinor));
  KeyFields twoPeriods;
  // An additional validity record behind the other fields, with 30 stored in two bytes as 1E 00.
  twoPeriods.FieldsAfter.push_back(FieldRecord(tags::ValidityDays, LittleEndian(30, 2)));
  keys.emplace_back("two-periods", BuildKey(twoPeriods));
  KeyFields badDate;
  // 30 February exists in no year, though 2008 is a leap year.
  badDate.ExpiresOn = KeyDate{2008, 2, 30};
  keys.emplace_back("bad-date", BuildKey(badDate));

  // Most damaged seeds derive from this one key, which is also "typical-0", so each differs from a
  // valid seed by its damage alone.
  const Bytes base = BuildKey(TypicalKey(0));
  keys.emplace_back("signature1-ad00", WithSignature1Ending(base, 0x00));
  keys.emplace_back("signature1-zero", WithZeroInSignature1(base));
  keys.emplace_back("unsigned", WithSignaturesZeroed(BuildKey(TypicalKey(3))));
  keys.emplace_back("truncated-255", Truncated(base, 255));
  // 300 bytes are still within the key size range, so unlike the 255-byte seed this one gets past
  // the size test with its end missing.
  keys.emplace_back("truncated-300", Truncated(base, 300));
  return keys;
}

// All three targets take a bare key file as input, so the same bytes serve each of them.
void KeySeeds() {
  for (const auto& [name, bytes] : Keys()) {
    for (const char* target : {"KeyParse", "ReadKey", "UnSign"}) Put(target, name + ".key", bytes);
  }
}

// The image is taken by value, so the caller's list stays as it was. The fuzz target takes this
// byte off again before it writes the file.
Bytes WithAnswers(std::uint8_t answers, Bytes image) {
  image.insert(image.begin(), answers);
  return image;
}

void BlackListSeeds() {
  const Date date = Ymd(2008, 11, 20);
  // The order matters: entries 0, 2, 3, 8 and 13 are picked by index for the UserBlackList seeds
  // below, so new lists belong at the end.
  std::vector<std::pair<std::string, Bytes>> lists = {
      {"sound", SoundBlackList(date, {-7, 3, 100, 0x1A2B3C4D})},
      {"empty", BlackListBuilder().OnDate(date).PadTo(1024).Build()},
      {"unsorted",
       BlackListBuilder().OnDate(date).Serials({5, 3, -1, 9, 2, 2, 8, 1, 0, 7, 6, 4}).PadTo(1024).Build()},
      {"duplicates", BlackListBuilder().OnDate(date).Serials({1, 2, 2, 3}).PadTo(1024).Build()},
      {"lower-magic", BlackListBuilder().OnDate(date).Magic("klbl").PadTo(1024).Build()},
      {"first-day", BlackListBuilder().DateDigits("01012000").PadTo(1024).Build()},
      {"last-day", BlackListBuilder().DateDigits("31122019").PadTo(1024).Build()},
      {"no-such-day", BlackListBuilder().DateDigits("31022008").PadTo(1024).Build()},
      {"trailer-head",
       BlackListBuilder().OnDate(date).PadTo(1024).Damage(BlackListDamage::TrailerHead).Build()},
      {"trailer-tail",
       BlackListBuilder().OnDate(date).PadTo(1024).Damage(BlackListDamage::TrailerTail).Build()},
      {"trailer-zero",
       BlackListBuilder().OnDate(date).PadTo(1024).Damage(BlackListDamage::TrailerZeroByte).Build()},
      {"odd-size",
       BlackListBuilder().OnDate(date).PadTo(1024).Damage(BlackListDamage::SizeNotMultipleOf4).Build()},
      {"magic-at-4",
       BlackListBuilder().OnDate(date).PadTo(1024).Damage(BlackListDamage::MagicAtOffset4).Build()},
      {"smallest", BlackListBuilder().OnDate(date).Build()},
      {"large", BlackListBuilder().OnDate(date).Serials({-100, 0, 100}).PadTo(8192).Build()},
  };
  for (const auto& [name, bytes] : lists) Put("BlackList", name + ".lst", bytes);

  // The user's file: the first byte answers the questions (bits 0 to 2).
  Put("UserBlackList", "sound-yes.lst", WithAnswers(0x07, lists[0].second));
  Put("UserBlackList", "sound-no.lst", WithAnswers(0x00, lists[0].second));
  // 0x06 sets bits 1 and 2, Yes to using and to sorting. The next seed's 0x02 agrees to use the
  // list but refuses the sort.
  Put("UserBlackList", "unsorted-sort.lst", WithAnswers(0x06, lists[2].second));
  Put("UserBlackList", "unsorted-refuse.lst", WithAnswers(0x02, lists[2].second));
  Put("UserBlackList", "duplicates-sort.lst", WithAnswers(0x06, lists[3].second));
  Put("UserBlackList", "unsupported-yes.lst", WithAnswers(0x07, lists[8].second));
  // Differs from the seed above only in bit 0, so the No to the first question must end the matter
  // although the later answers would be Yes.
  Put("UserBlackList", "unsupported-no.lst", WithAnswers(0x06, lists[8].second));
  // List 13 is the one not padded to 1024 bytes, the least a user's file may have.
  Put("UserBlackList", "too-small.lst", WithAnswers(0x07, lists[13].second));
  Put("UserBlackList", "older.lst", WithAnswers(0x07, SoundBlackList(Ymd(2005, 1, 1), {1, 2})));
}

// ASCII text as UTF-16 with its byte-order mark.
std::string Utf16(std::string_view ascii) {
  // FF FE marks little-endian order, so each character is written low byte first: 'A' becomes 41
  // 00. The zero high byte is right for ASCII only.
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

void IniSeeds() {
  // The values cover edges of number reading as well as of layout: 2147483648 is one more than a
  // signed 32-bit integer holds, and 99999999999 exceeds 32 bits altogether.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"all",
       "[Vostrel]\r\nSelectElapsing=0\r\nElapsingRange=45\r\nExtraSorting=1\r\nFixDate=0\r\n"
       "SimpleNames=1\r\nLowCase=1\r\n"},
      {"bounds", "[vostrel]\nElapsingRange = 5\nSelectElapsing=2\nSimpleNames=-1\n"},
      {"numbers", "[Vostrel]\nElapsingRange=1e2\nFixDate=0.5\nLowCase=+1\nExtraSorting=1.5\n"},
      {"quotes", "; comment\n[Other]\nFixDate=0\n[ Vostrel ]\nElapsingRange=\"99\"\nFixDate='0'\n"},
      {"too-large", "[Vostrel]\nElapsingRange=99999999999\nSimpleNames=2147483648\n"},
      {"twice", "[Vostrel]\nLowCase=1\n[Vostrel]\nLowCase=0\n"},
      {"no-section", "ElapsingRange=20\n"},
      {"utf8-bom", "\xEF\xBB\xBF[Vostrel]\nElapsingRange=30\n"},
      {"utf16", Utf16("[Vostrel]\r\nLowCase=1\r\nElapsingRange=12\r\n")},
      {"cp1251", "[Vostrel]\n\xCA\xEB\xFE\xF7=\xE4\xE0\nElapsingRange=\t 200 \t\n"},
      {"long-value", "[Vostrel]\nElapsingRange=" + std::string(3000, '1') + "\n"},
  };
  for (const auto& [name, text] : texts) PutText("Ini", name + ".ini", text);
}

void CommandLineSeeds() {
  const std::vector<std::string> lines = {
      "",
      "-targetdir=\"C:\\\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xD1\x81 "
      "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87\xD0\xB0\xD0"
      "\xBC\xD0\xB8\"",
      "/TARGETDIR:'C:\\Keys' -usealtnames",
      "-targetdir=a -targetdir=b",
      "\"-targetdir=C:\\My Keys\"",
      "-targetdir=\"C:\\Keys",
      "-targetdir= -targetdir",
      "-? /help keys",
      "-targetdir=`x \"y\" 'z'`   -USEALTNAMES=1",
      "-targetdir=C:\\Keys\n-targetdir=C:\\My Keys\n-usealtnames\n/targetdir:'quoted'",
  };
  // Files are numbered by position, so a line inserted in the middle renames all that follow. The
  // first is an empty file.
  for (std::size_t i = 0; i < lines.size(); ++i)
    PutText("CommandLine", "line-" + std::to_string(i), lines[i]);
}

void PatternSeeds() {
  using namespace std::string_literals;
  // Each string is a pattern, a NUL and a text. The s suffix keeps what follows the NUL; a plain
  // literal would end there. "BETA" is split in two because a hex escape takes every hex digit
  // after it, and the E of "ETA" would join \x92.
  const std::vector<std::string> filter = {
      "KAV[678][_!] KIS[678][_!]\0KIS7_2009-01-03=365_1A2B3C4D.key"s,
      "KAV[678][_!] KIS[678][_!]\0kav5_2009-01-03_1A2B3C4D.key"s,
      "*!_*=* NFR_*\0NFR_KAV7!_2009-01-03=30_x10_00001000.key"s,
      "KAV#WKS[_!] KAV#FS[_!]\0KAV6WKS_2009-05-01_ABCDEF01.key"s,
      "BETA\0\xD0\x92"
      "ETA_KIS8_2009-01-01=30_00000001.key"s,
      "  trial   [!a-c]*  \0\xD0\xA2RIAL_KAV2009_2010-05-02=91_x10_1A2B3C4D.key"s,
      "[]x[z-a]#?\0x1y"s,
      "*\0"s,
  };
  for (std::size_t i = 0; i < filter.size(); ++i) PutText("Filter", "pair-" + std::to_string(i), filter[i]);
  // Patterns stay within 12 characters and texts within 16, so FuzzWildcard.cpp compares each pair
  // with its reference matcher. "[A-C][!0-9]*" has exactly 12.
  const std::vector<std::string> wildcard = {
      "*A*B?C#\0XXAYYBZC7"s,
      "[A-C][!0-9]*\0B_rest"s,
      "[_!]\0!"s,
      "[-a]x[a-]\0-xa"s,
      "[*\0[*"s,
      "**?*\0ab"s,
      "\xD0\x9A[\xD0\x90-\xD0\xAF]*\0\xD0\x9A\xD0\x98\xD0\xA1"s,
  };
  for (std::size_t i = 0; i < wildcard.size(); ++i)
    PutText("Wildcard", "pair-" + std::to_string(i), wildcard[i]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output-folder\n", argv[0]);
    return 2;
  }
  gRoot = argv[1];
  try {
    // Deletes everything in the given folder, not just earlier seeds, so it must be a folder kept
    // for the corpus. One that does not exist yet is no error.
    std::filesystem::remove_all(gRoot);
    KeySeeds();
    BlackListSeeds();
    IniSeeds();
    CommandLineSeeds();
    PatternSeeds();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
