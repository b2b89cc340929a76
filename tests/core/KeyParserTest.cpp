// The byte-level steps of the key reader on built key files and on
// hand-made buffers: size limits, magics, the signature blocks, the
// interleaved groups and escapes, the header, every field and its bounds,
// and robustness against arbitrary bytes.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "app/Program.h"
#include "keys/KeyParser.h"
#include "shared/Md5.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace vostrel {
namespace {

using test::KeyBytes;
using test::KeyDate;
using test::KeyFields;
using test::Ymd;

// Runs the parse steps the way the reader does, on a file.
struct Parsed {
  KeyRecord R;
  bool Loaded = false;
  bool Signatures = false;
  bool Header = false;
  bool Licence = false;
  bool Product = false;
  bool Ok() const { return Loaded && Signatures && Header && Licence && Product; }
};

Parsed ParseFile(const std::filesystem::path& path, bool fixDate = false) {
  Parsed p;
  p.R.Path = path;
  p.Loaded = LoadKeyFile(p.R);
  if (p.Loaded) {
    p.Signatures = CheckSignatures(p.R);
    p.Header = ParseKeyHeader(p.R);
    p.Licence = ParseLicenceFields(p.R, fixDate);
    p.Product = ParseProduct(p.R);
  }
  return p;
}

class KeyParser : public ::testing::Test {
 protected:
  Parsed Parse(const KeyFields& f, bool fixDate = false) {
    return ParseFile(test::WriteKey(dir / "k.key", f), fixDate);
  }
  Parsed ParseBytes(const KeyBytes& b) { return ParseFile(test::WriteKeyBytes(dir / "b.key", b)); }
  test::TempDir dir;
};

KeyBytes Text(std::string_view s) { return KeyBytes(s.begin(), s.end()); }

TEST_F(KeyParser, ReadsEveryFieldOfAWellFormedKey) {
  KeyFields f;
  f.Serial = "0038-000451-0badCAFE";
  f.CreatedOn = KeyDate{2008, 2, 29};
  f.ExpiresOn = KeyDate{2010, 4, 30};
  f.ValidityDays = 731;
  f.LicenceType = 3;
  f.LicenceCount = 100000;
  f.ProductMajor = 1229;
  f.ProductMinor = 850;
  f.ProductName = "  Kaspersky  Anti-Virus   7.0 ";
  const KeyBytes bytes = test::BuildKey(f);
  Parsed p = ParseBytes(bytes);

  ASSERT_TRUE(p.Ok());
  const KeyRecord& r = p.R;
  EXPECT_EQ(r.FileSize, static_cast<std::int64_t>(bytes.size()));
  EXPECT_TRUE(r.IsKeyFile);
  EXPECT_EQ(r.Digest, Md5(bytes));
  EXPECT_EQ(r.SerialText, "0038-000451-0badCAFE");
  EXPECT_EQ(r.SerialHex, "0BADCAFE");
  EXPECT_EQ(r.SerialNumber, 0x0BADCAFE);
  EXPECT_EQ(r.CreatedOn, Ymd(2008, 2, 29));
  EXPECT_EQ(r.ExpiresOn, Ymd(2010, 4, 30));
  EXPECT_EQ(r.EffectiveExpiry, Ymd(2010, 4, 30));
  EXPECT_EQ(r.ValidityDays, 731);
  EXPECT_EQ(r.LicenceType, LicenceType::Trial);
  EXPECT_EQ(r.LicenceTypeText, "пробная (\u0422RIAL)");
  EXPECT_EQ(r.ZeroSection, "\u0422RIAL_");
  EXPECT_EQ(r.LicenceCount, 100000);
  EXPECT_EQ(r.ProductMajor, 1229);
  EXPECT_EQ(r.ProductMinor, 850);
  EXPECT_EQ(r.ProductId, "1229-850");
  EXPECT_EQ(r.ProductName, "Kaspersky Anti-Virus 7.0");
  EXPECT_FALSE(r.NfrBasis);
}

TEST_F(KeyParser, FixDateAddsTwoDaysToTheEffectiveExpiryOnly) {
  KeyFields f;
  f.ExpiresOn = KeyDate{2010, 12, 30};
  Parsed p = Parse(f, true);
  ASSERT_TRUE(p.Ok());
  EXPECT_EQ(p.R.ExpiresOn, Ymd(2010, 12, 30));
  EXPECT_EQ(p.R.EffectiveExpiry, Ymd(2011, 1, 1));
}

TEST_F(KeyParser, SizeLimitsDecideBeforeAnythingIsRead) {
  struct Case {
    std::size_t Size;
    bool Loaded;
  };
  for (const Case c : {Case{255, false}, Case{256, true}, Case{32768, true}, Case{32769, false}}) {
    SCOPED_TRACE(c.Size);
    KeyFields f;
    if (c.Size >= 1000) f.TotalSize = c.Size;
    const KeyBytes bytes = c.Size >= 1000 ? test::BuildKey(f) : test::Truncated(test::BuildKey(f), c.Size);
    ASSERT_EQ(bytes.size(), c.Size);
    Parsed p = ParseBytes(bytes);
    EXPECT_EQ(p.Loaded, c.Loaded);
    EXPECT_EQ(p.R.FileSize, static_cast<std::int64_t>(c.Size));
    EXPECT_EQ(p.R.IsKeyFile, c.Loaded);
    EXPECT_EQ(p.R.Digest.has_value(), c.Loaded);
    if (c.Size == 32768) {
      EXPECT_TRUE(p.Ok());
    }
  }
}

// Past 2 GB and past 4 GB: sizes that a 32-bit count, signed or not, would
// cut or wrap.
TEST_F(KeyParser, AHugeFileIsNeverOpenedYetHasItsRealSize) {
  for (const std::int64_t size : {3ll << 30, (4ll << 30) + 17}) {
    SCOPED_TRACE(size);
    const auto path = dir / "huge.key";
    test::WriteKeyBytes(path, Text("KLsw"));
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));  // sparse: costs no disk
    Parsed p = ParseFile(path);
    EXPECT_FALSE(p.Loaded);
    EXPECT_FALSE(p.R.IsKeyFile);
    EXPECT_TRUE(p.R.Data.empty());
    EXPECT_EQ(p.R.FileSize, size);
    std::filesystem::remove(path);
  }
}

TEST_F(KeyParser, WhatIsNoRegularFileHasSizeZero) {
  std::filesystem::create_directories(dir / "folder.key");
  for (const auto& path : {dir / "folder.key", dir / "missing.key"}) {
    Parsed p = ParseFile(path);
    EXPECT_FALSE(p.Loaded);
    EXPECT_EQ(p.R.FileSize, 0);
    EXPECT_FALSE(p.R.IsKeyFile);
  }
}

TEST_F(KeyParser, MagicsAreRecognisedInAnyCaseButOnlyKLswIsParsed) {
  struct Case {
    const char* Magic;
    bool IsKey;
    bool Parsed;
  };
  const Case cases[] = {{"KLsw", true, true},   {"klsw", true, true},  {"KLSW", true, true},
                        {"kLsW", true, true},   {"KLKF", true, false}, {"klkf", true, false},
                        {"AVP ", true, false},  {"avp ", true, false}, {"AVP_", false, false},
                        {"KLs ", false, false}, {"XXXX", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Magic);
    KeyFields f;
    f.Magic = c.Magic;
    Parsed p = Parse(f);
    EXPECT_TRUE(p.Loaded);
    EXPECT_EQ(p.R.IsKeyFile, c.IsKey);
    EXPECT_EQ(p.R.Digest.has_value(), c.IsKey);
    EXPECT_EQ(p.Header, c.Parsed);
    EXPECT_EQ(p.Ok(), c.Parsed);
    // The serial number is taken from the header lines whatever the magic.
    EXPECT_EQ(p.R.SerialHex, "1A2B3C4D");
  }
}

TEST_F(KeyParser, HeaderLinesMustBeWhereTheyBelong) {
  struct Case {
    const char* Name;
    std::string Magic;
    std::string Line;
    bool Ok;
    const char* SerialHex;
    std::int32_t SerialNumber;
  };
  const std::string pad40(40, '-');
  const Case cases[] = {
      {"plain", "KLsw", "Serial Number: 0000-000000-0000000A", true, "0000000A", 10},
      {"lower case label", "KLsw", "serial number 0000-000000-80000000", true, "80000000", INT32_MIN},
      {"lower case hex", "KLsw", "Serial Number: 0000-000000-ffffffff", true, "FFFFFFFF", -1},
      {"not hex", "KLsw", "Serial Number: 0000-000000-1A2B3C4G", false, "1A2B3C4G", 0},
      {"not hex, blank", "KLsw", "Serial Number: 0000-000000- A2B3C4D", false, " A2B3C4D", 0},
      {"wrong label", "KLsw", "Serial Numbr: 0000-000000-1A2B3C4D", false, "", 0},
      {"label only", "KLsw", "Serial Number", false, "L NUMBER", 0},
      // The line must end by offset 63: 8 + 55 = 63 is the last place.
      {"line ends at 63", "KLsw", "Serial Number" + std::string(34, ' ') + "1A2B3C4D", true, "1A2B3C4D",
       0x1A2B3C4D},
      {"line ends at 64", "KLsw", "Serial Number" + std::string(35, ' ') + "1A2B3C4D", false, "", 0},
      // The first CR LF must be at offset 6.
      {"short magic", "KLs", "Serial Number: 0000-000000-1A2B3C4D", false, "", 0},
      {"long magic", "KLsww", "Serial Number: 0000-000000-1A2B3C4D", false, "", 0},
      {"line of two", "KLsw", "Se", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyFields f;
    f.Magic = c.Magic;
    f.SerialLine = c.Line;
    Parsed p = Parse(f);
    ASSERT_TRUE(p.Loaded);
    EXPECT_EQ(p.Header, c.Ok);
    EXPECT_EQ(p.R.SerialHex, c.SerialHex);
    EXPECT_EQ(p.R.SerialNumber, c.SerialNumber);
  }
}

TEST_F(KeyParser, SerialTextIsTheLastTwentyCharacters) {
  KeyFields f;
  f.SerialLine = "Serial Number: XX0038-000451-1A2B3C4D";
  EXPECT_EQ(Parse(f).R.SerialText, "0038-000451-1A2B3C4D");
  f.SerialLine = "Serial Number:1234";  // shorter than twenty: all of it
  Parsed p = Parse(f);
  EXPECT_EQ(p.R.SerialText, "Serial Number:1234");
  EXPECT_EQ(p.R.SerialHex, "BER:1234");
}

TEST_F(KeyParser, LicenceFieldBounds) {
  struct Case {
    const char* Name;
    void (*Set)(KeyFields&);
    bool Ok;
  };
  const Case cases[] = {
      {"validity 6", [](KeyFields& f) { f.ValidityDays = 6; }, false},
      {"validity 7", [](KeyFields& f) { f.ValidityDays = 7; }, true},
      {"validity 1830", [](KeyFields& f) { f.ValidityDays = 1830; }, true},
      {"validity 1831", [](KeyFields& f) { f.ValidityDays = 1831; }, false},
      {"validity missing", [](KeyFields& f) { f.ValidityDays.reset(); }, false},
      {"count 0", [](KeyFields& f) { f.LicenceCount = 0; }, false},
      {"count 1", [](KeyFields& f) { f.LicenceCount = 1; }, true},
      {"count 100000", [](KeyFields& f) { f.LicenceCount = 100000; }, true},
      {"count 100001", [](KeyFields& f) { f.LicenceCount = 100001; }, false},
      {"count missing", [](KeyFields& f) { f.LicenceCount.reset(); }, false},
      {"type 0", [](KeyFields& f) { f.LicenceType = 0; }, false},
      {"type 5", [](KeyFields& f) { f.LicenceType = 5; }, true},
      {"type 6", [](KeyFields& f) { f.LicenceType = 6; }, false},
      {"type missing", [](KeyFields& f) { f.LicenceType.reset(); }, false},
      {"created month 13",
       [](KeyFields& f) {
         f.CreatedOn = KeyDate{2008, 13, 1};
       },
       false},
      {"created 30 February",
       [](KeyFields& f) {
         f.CreatedOn = KeyDate{2008, 2, 30};
       },
       false},
      {"created day 0",
       [](KeyFields& f) {
         f.CreatedOn = KeyDate{2008, 2, 0};
       },
       false},
      {"created 1979-12-31",
       [](KeyFields& f) {
         f.CreatedOn = KeyDate{1979, 12, 31};
       },
       false},
      {"created 1980-01-01",
       [](KeyFields& f) {
         f.CreatedOn = KeyDate{1980, 1, 1};
       },
       true},
      {"created missing", [](KeyFields& f) { f.CreatedOn.reset(); }, false},
      {"expires 2099-12-31",
       [](KeyFields& f) {
         f.ExpiresOn = KeyDate{2099, 12, 31};
       },
       true},
      {"expires 2100-01-01",
       [](KeyFields& f) {
         f.ExpiresOn = KeyDate{2100, 1, 1};
       },
       false},
      {"expires year with high byte",
       [](KeyFields& f) {
         f.ExpiresOn = KeyDate{0x8000 + 2009, 1, 1};
       },
       false},
      {"expires missing", [](KeyFields& f) { f.ExpiresOn.reset(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyFields f;
    c.Set(f);
    Parsed p = Parse(f);
    EXPECT_TRUE(p.Signatures);
    EXPECT_TRUE(p.Header);
    EXPECT_TRUE(p.Product);
    EXPECT_EQ(p.Licence, c.Ok);
  }
}

TEST_F(KeyParser, FailingFieldsKeepWhatTheyRead) {
  KeyFields f;
  f.ValidityDays = 1831;
  f.LicenceCount = 0x01000000;  // reads as 0 in three bytes
  f.LicenceType = 6;
  f.CreatedOn = KeyDate{2008, 13, 1};
  f.ExpiresOn = KeyDate{2100, 1, 1};
  Parsed p = Parse(f, true);
  EXPECT_FALSE(p.Licence);
  EXPECT_EQ(p.R.ValidityDays, 1831);
  EXPECT_EQ(p.R.LicenceCount, 0);
  EXPECT_EQ(static_cast<int>(p.R.LicenceType), 6);
  EXPECT_EQ(p.R.LicenceTypeText, "");
  EXPECT_EQ(p.R.ZeroSection, "");
  EXPECT_EQ(p.R.CreatedOn, NoDate);
  EXPECT_EQ(p.R.ExpiresOn, NoDate);
  EXPECT_EQ(p.R.EffectiveExpiry, NoDate);
}

TEST_F(KeyParser, LicenceTypeTexts) {
  const std::pair<int, std::pair<const char*, const char*>> cases[] = {
      {1, {"коммерческая", ""}},
      {2, {"для бета-тестирования (\u0412ETA)", "\u0412ETA_"}},
      {3, {"пробная (\u0422RIAL)", "\u0422RIAL_"}},
      {4, {"не для продажи (NFR)", "NFR_"}},
      {5, {"для поставщиков оборудования (OEM)", "OEM_"}},
  };
  for (const auto& [type, texts] : cases) {
    KeyFields f;
    f.LicenceType = static_cast<std::uint8_t>(type);
    Parsed p = Parse(f);
    EXPECT_EQ(p.R.LicenceTypeText, texts.first);
    EXPECT_EQ(p.R.ZeroSection, texts.second);
  }
}

TEST_F(KeyParser, FirstOccurrenceCountsButTheLastValidityPeriod) {
  KeyFields f;
  f.ValidityDays = 30;
  f.CreatedOn = KeyDate{2007, 5, 5};
  f.FieldsAfter = {test::FieldRecord(test::tags::ValidityDays, test::LittleEndian(91, 2)),
                   test::FieldRecord(test::tags::CreatedOn, test::DateValue({2001, 1, 1})),
                   test::FieldRecord(test::tags::LicenceCount, test::LittleEndian(7, 3))};
  Parsed p = Parse(f);
  ASSERT_TRUE(p.Ok());
  EXPECT_EQ(p.R.ValidityDays, 91);
  EXPECT_EQ(p.R.CreatedOn, Ymd(2007, 5, 5));
  EXPECT_EQ(p.R.LicenceCount, 1);

  // An unusable first occurrence fails even when a later one would do.
  KeyFields g;
  g.FieldsBefore = {test::FieldRecord(test::tags::CreatedOn, test::DateValue({2008, 2, 31}))};
  EXPECT_FALSE(Parse(g).Licence);
}

TEST_F(KeyParser, ProductFields) {
  struct Case {
    const char* Name;
    void (*Set)(KeyFields&);
    bool Ok;
    const char* Id;
    const char* ProductName;
    bool NfrBasis;
  };
  const Case cases[] = {
      {"minor absent is no failure", [](KeyFields& f) { f.ProductMinor.reset(); }, true, "1230-000",
       "Kaspersky Internet Security 7.0", false},
      {"only twelve bits",
       [](KeyFields& f) {
         f.ProductMajor = 0xF000 | 52;
         f.ProductMinor = 0x7000 | 17;
       },
       true, "0052-017", "Kaspersky Internet Security 7.0", false},
      {"major absent",
       [](KeyFields& f) {
         f.ProductMajor.reset();
         f.ProductMinor.reset();
       },
       false, "0000-000", "Kaspersky Internet Security 7.0", false},
      {"name absent", [](KeyFields& f) { f.ProductName.reset(); }, false, "1230-851", "", false},
      {"empty name", [](KeyFields& f) { f.ProductName = ""; }, false, "1230-851", "", false},
      {"NFR in a commercial name",
       [](KeyFields& f) { f.ProductName = "Kaspersky Internet Security 7.0 (NFR). Russian Edition"; }, true,
       "1230-851", "Kaspersky Internet Security 7.0", true},
      {"nfr in any case", [](KeyFields& f) { f.ProductName = "KIS 7.0 (nfr)"; }, true, "1230-851", "KIS 7.0",
       true},
      {"NFR only as a word", [](KeyFields& f) { f.ProductName = "KIS NFRX (X)"; }, true, "1230-851",
       "KIS NFRX", false},
      {"NFR of a trial key",
       [](KeyFields& f) {
         f.LicenceType = 3;
         f.ProductName = "KIS 7.0 (NFR)";
       },
       true, "1230-851", "KIS 7.0", false},
      {"cut at the first period blank",
       [](KeyFields& f) { f.ProductName = "Kaspersky Anti-Virus 2009. Russian (Edition). X"; }, true,
       "1230-851", "Kaspersky Anti-Virus 2009", false},
      {"period without a blank stays",
       [](KeyFields& f) { f.ProductName = "Kaspersky Anti-Virus 6.0.2 (r2)"; }, true, "1230-851",
       "Kaspersky Anti-Virus 6.0.2", false},
      {"Windows-1251 text", [](KeyFields& f) { f.ProductName = "\xC0\xED\xF2\xE8\xE2\xE8\xF0\xF3\xF1 5.0"; },
       true, "1230-851", "Антивирус 5.0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyFields f;
    c.Set(f);
    Parsed p = Parse(f);
    EXPECT_EQ(p.Product, c.Ok);
    EXPECT_EQ(p.R.ProductId, c.Id);
    EXPECT_EQ(p.R.ProductName, c.ProductName);
    EXPECT_EQ(p.R.NfrBasis, c.NfrBasis);
  }
}

// Processed data holding one field record at offset p, then filler up to
// length d.
KeyRecord DataWithField(const test::FieldTag& tag, const KeyBytes& value, std::size_t p, std::size_t d) {
  KeyRecord r;
  r.Data.assign(p, 'x');
  KeyBytes field = test::FieldRecord(tag, value);
  r.Data.insert(r.Data.end(), field.begin(), field.end());
  r.Data.resize(d, 'y');
  r.DataLength = static_cast<std::int32_t>(d);
  return r;
}

TEST(KeyFieldPosition, AFieldNeedsThirtyThreeBytesFromItsStart) {
  struct Case {
    std::size_t Tail;  // d - p
    bool Usable;
    bool MinorUsable;
  };
  for (const Case c : {Case{32, false, false}, Case{33, true, false}, Case{34, true, true}}) {
    SCOPED_TRACE(c.Tail);
    KeyRecord count = DataWithField(test::tags::LicenceCount, test::LittleEndian(5, 3), 100, 100 + c.Tail);
    ParseLicenceFields(count, false);
    EXPECT_EQ(count.LicenceCount, c.Usable ? 5 : 0);

    KeyRecord major = DataWithField(test::tags::ProductMajor, test::LittleEndian(77, 2), 100, 100 + c.Tail);
    ParseProduct(major);
    EXPECT_EQ(major.ProductMajor, c.Usable ? 77 : 0);

    KeyRecord minor = DataWithField(test::tags::ProductMinor, test::LittleEndian(88, 2), 100, 100 + c.Tail);
    ParseProduct(minor);
    EXPECT_EQ(minor.ProductMinor, c.MinorUsable ? 88 : 0);
  }
}

TEST(KeyFieldPosition, AProductNameMustFitWithThirteenBytesToSpare) {
  // Pattern at 0 in 33 bytes: a name of n bytes needs n + 13 <= 33.
  for (std::size_t n : {19u, 20u, 21u, 22u}) {
    KeyBytes value = test::LittleEndian(static_cast<std::uint32_t>(n), 2);
    value.resize(2 + n, 'N');
    KeyRecord r = DataWithField(test::tags::ProductName, value, 0, 33);
    EXPECT_EQ(ParseProduct(r), false);  // no major
    EXPECT_EQ(r.ProductName, n <= 20 ? std::string(n, 'N') : std::string()) << n;
  }
}

TEST_F(KeyParser, SignatureBlocksAreCheckedButFieldsAreStillRead) {
  struct Case {
    const char* Name;
    KeyBytes (*Damage)(KeyBytes);
    bool Signature2;
    bool Ok;
  };
  const Case cases[] = {
      {"sound, one block", [](KeyBytes b) { return b; }, false, true},
      {"sound, two blocks", [](KeyBytes b) { return b; }, true, true},
      {"ends AD 00", [](KeyBytes b) { return test::WithSignature1Ending(std::move(b), 0x00); }, false, false},
      {"ends AD AC", [](KeyBytes b) { return test::WithSignature1Ending(std::move(b), 0xAC); }, false, false},
      {"zero byte in Signature1", [](KeyBytes b) { return test::WithZeroInSignature1(std::move(b)); }, false,
       false},
      {"zeroed signatures", [](KeyBytes b) { return test::WithSignaturesZeroed(std::move(b)); }, true, false},
      {"Signature1 marker twice",
       [](KeyBytes b) {
         const std::uint8_t m[] = {0x0D, 0x0A, 0x3B, 0x20};
         std::copy(std::begin(m), std::end(m), b.begin() + 100);  // in the filler
         return b;
       },
       false, false},
      {"Signature2 marker in the body of a one-block key",
       [](KeyBytes b) {
         const std::uint8_t m[] = {0x0D, 0x0A, 0x3B, 0x3A};
         std::copy(std::begin(m), std::end(m), b.begin() + 100);  // in the filler
         return b;
       },
       false, false},
      {"Signature2 marker twice",
       [](KeyBytes b) {
         const std::uint8_t m[] = {0x0D, 0x0A, 0x3B, 0x3A};
         std::copy(std::begin(m), std::end(m), b.begin() + 100);  // in the filler
         return b;
       },
       true, false},
      {"Signature2 without its ending",
       [](KeyBytes b) {
         b[b.size() - 65] = 'x';
         return b;
       },
       true, false},
      {"zero byte in Signature2",
       [](KeyBytes b) {
         b[b.size() - 100] = 0;
         return b;
       },
       true, false},
      {"a stray %% ending before Signature1",
       [](KeyBytes b) {
         b[b.size() - 66] = '%';
         b[b.size() - 65] = '%';
         return b;
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyFields f;
    f.Signature2 = c.Signature2;
    f.FillerBeforeFields = 200;
    Parsed p = ParseBytes(c.Damage(test::BuildKey(f)));
    EXPECT_EQ(p.Signatures, c.Ok);
    EXPECT_TRUE(p.Header);
    EXPECT_TRUE(p.Licence);
    EXPECT_TRUE(p.Product);
    EXPECT_EQ(p.R.ProductId, "1230-851");
  }
}

TEST_F(KeyParser, FieldsAcrossTheInterleavedGroupsAreReadInEveryLayout) {
  // Filler moves the fields over offsets 1072, 2096, ... so that records are
  // cut by groups at every possible place.
  for (bool signature2 : {false, true}) {
    for (std::size_t filler = 950; filler < 1110; filler += 3) {
      SCOPED_TRACE(testing::Message() << "filler " << filler << " signature2 " << signature2);
      KeyFields f;
      f.Signature2 = signature2;
      f.FillerBeforeFields = filler + (filler % 2) * 1024;
      f.ProductName = std::string(300, 'P');
      Parsed p = Parse(f);
      ASSERT_TRUE(p.Ok());
      EXPECT_EQ(p.R.ProductName, std::string(300, 'P'));
      EXPECT_EQ(p.R.LicenceCount, 1);
    }
  }
}

// A buffer of distinct bytes (no 0D 0A, no markers), for watching which
// bytes the stripping removes.
KeyBytes Numbered(std::size_t n) {
  KeyBytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(0x20 + (i * 7) % 0x50);
  return b;
}

KeyBytes StrippedAt(KeyBytes b, std::vector<std::size_t> offsets) {
  for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(*it), b.begin() + static_cast<std::ptrdiff_t>(*it + 4));
  }
  return b;
}

TEST(KeyInterleaving, GroupsAreRemovedAtEvery1024BytesUpToEightyFourFromTheEnd) {
  struct Case {
    std::size_t Length;
    bool Signature2;
    std::vector<std::size_t> Removed;
  };
  const Case cases[] = {
      {3000, false, {1072, 2096}},
      {3000, true, {1071, 2095}},
      {1072 + 68, false, {1072}},  // a group at exactly L - 68
      {1072 + 67, false, {}},      // one byte short
      {2096 + 68, false, {1072, 2096}},
      {1071 + 67, true, {}},
      {1000, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Length << (c.Signature2 ? " with Signature2" : ""));
    KeyRecord r;
    r.Data = Numbered(c.Length);
    if (c.Signature2) {
      const std::size_t s2 = c.Length - 158;
      r.Data[s2] = 0x0D;
      r.Data[s2 + 1] = 0x0A;
      r.Data[s2 + 2] = 0x3B;
      r.Data[s2 + 3] = 0x3A;
    }
    const KeyBytes expected = StrippedAt(r.Data, c.Removed);
    r.DataLength = static_cast<std::int32_t>(c.Length);
    EXPECT_FALSE(CheckSignatures(r));  // no Signature1 here
    EXPECT_EQ(r.DataLength, static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(r.Data, expected);
  }
}

TEST(KeyInterleaving, EscapeBytesAfterTheMarkerAreDroppedOnce) {
  struct Case {
    KeyBytes In;
    KeyBytes Out;
  };
  const Case cases[] = {
      {{1, 0, 0, 9, 0xFF, 7}, {1, 0, 0, 9, 7}},
      {{1, 0, 0, 9, 0xFF, 0xFF}, {1, 0, 0, 9, 0xFF}},
      {{1, 0, 0, 9, 0xFF, 1, 0, 0, 9, 0xFF}, {1, 0, 0, 9, 1, 0, 0, 9}},
      {{1, 1, 0, 0, 9, 0xFF}, {1, 1, 0, 0, 9}},
      {{1, 0, 0, 9, 7}, {1, 0, 0, 9, 7}},
      {{1, 0, 0, 9}, {1, 0, 0, 9}},
      {{0, 0, 9, 0xFF}, {0, 0, 9, 0xFF}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    KeyRecord r;
    r.Data = c.In;
    r.DataLength = static_cast<std::int32_t>(c.In.size());
    CheckSignatures(r);
    EXPECT_EQ(r.Data, c.Out);
    EXPECT_EQ(r.DataLength, static_cast<std::int32_t>(c.Out.size()));
  }
}

TEST(KeyHelpers, DecodeKeyDate) {
  const std::pair<KeyBytes, Date> cases[] = {
      {{0xD8, 0x07, 11, 0xAA, 0xBB, 0xCC, 20}, Ymd(2008, 11, 20)},  // bytes 3..5 ignored
      {{0xBC, 0x07, 1, 0, 0, 0, 1}, Ymd(1980, 1, 1)},
      {{0x33, 0x08, 12, 0, 0, 0, 31}, Ymd(2099, 12, 31)},
      {{0xD8, 0x07, 2, 0, 0, 0, 29}, Ymd(2008, 2, 29)},
      {{0xD9, 0x07, 2, 0, 0, 0, 29}, NoDate},
      {{0xD8, 0x07, 0, 0, 0, 0, 1}, NoDate},
      {{0xD8, 0x87, 1, 0, 0, 0, 1}, NoDate},
      {{0xD8, 0x07, 1, 0, 0, 0}, NoDate},  // too short
  };
  for (const auto& [bytes, date] : cases) EXPECT_EQ(DecodeKeyDate(bytes), date);
}

TEST(KeyHelpers, ReadLittleEndianAndStartsWithIgnoringCase) {
  const KeyBytes d = {0x01, 0x02, 0x03, 0x04, 0x05};
  EXPECT_EQ(ReadLittleEndian(d, 0, 2), 0x0201u);
  EXPECT_EQ(ReadLittleEndian(d, 1, 3), 0x040302u);
  EXPECT_EQ(ReadLittleEndian(d, 0, 9), 0x04030201u);  // at most four bytes
  EXPECT_EQ(ReadLittleEndian(d, 4, 3), 0x05u);        // past the end counts as zero
  EXPECT_EQ(ReadLittleEndian(d, 99, 2), 0u);

  EXPECT_TRUE(StartsWithIgnoringCase(std::string_view("Serial number: 1"), "SERIAL NUMBER"));
  EXPECT_TRUE(StartsWithIgnoringCase(std::string_view("klsw"), "KLsw"));
  EXPECT_FALSE(StartsWithIgnoringCase(std::string_view("KLs"), "KLsw"));
  EXPECT_FALSE(StartsWithIgnoringCase(std::string_view("KL\xD3w"), "KLsw"));
}

TEST(KeyHelpers, ProductIdDigits) {
  EXPECT_EQ(FormatProductId(1229, 850), "1229-850");
  EXPECT_EQ(FormatProductId(52, 17), "0052-017");
  EXPECT_EQ(FormatProductId(0, 0), "0000-000");
  EXPECT_EQ(FormatProductId(4095, 4095), "4095-4095");
}

// Arbitrary bytes must never crash a step or make it read outside the data;
// the sanitizer build turns any such read into a failure here.
TEST(KeyRobustness, StepsSurviveArbitraryBuffers) {
  std::mt19937 random(20081120);
  const KeyBytes valid = test::BuildKey(test::TypicalKey(7));
  for (int round = 0; round < 3000; ++round) {
    KeyRecord r;
    if (round % 3 == 0) {
      r.Data.resize(random() % 400);
      for (auto& b : r.Data) b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 12 : random());
    } else {
      r.Data = valid;
      const int mutations = 1 + static_cast<int>(random() % 8);
      for (int m = 0; m < mutations; ++m)
        r.Data[random() % r.Data.size()] = static_cast<std::uint8_t>(random());
      if (round % 3 == 2) r.Data.resize(random() % r.Data.size());
    }
    r.DataLength = static_cast<std::int32_t>(r.Data.size());
    CheckSignatures(r);
    ParseKeyHeader(r);
    ParseLicenceFields(r, true);
    ParseProduct(r);
    EXPECT_LE(static_cast<std::size_t>(r.DataLength), r.Data.size());
    EXPECT_EQ(r.ProductId.empty(), false);
  }
}

TEST(KeyRobustness, ADataLengthThatDisagreesWithDataIsBounded) {
  KeyRecord r;
  r.Data = {1, 0, 0, 9};
  r.DataLength = 100000;
  EXPECT_FALSE(CheckSignatures(r));
  r.DataLength = -5;
  EXPECT_FALSE(ParseKeyHeader(r));
  EXPECT_FALSE(ParseLicenceFields(r, false));
  EXPECT_FALSE(ParseProduct(r));
}

}  // namespace
}  // namespace vostrel
