// Reading whole keys: state, sub-folder, new file name, product rows, filter
// verdict and the information report, with the carried product tables and
// a black list of known serials. Today is 2008-11-20.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Program.h"
#include "keys/KeyReader.h"
#include "shared/FileIo.h"
#include "shared/Md5.h"
#include "shared/Text.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace vostrel {
namespace {

using test::KeyDate;
using test::KeyFields;
using test::Ymd;

// The top bit is clear, so the value stays positive as a signed 32-bit number. That matters
// because a serial such as 80000000 turns negative and gets no black-list verdict in the report.
constexpr std::int32_t ListedSerial = 0x0BADBAD0;
const std::string Sep(1, static_cast<char>(std::filesystem::path::preferred_separator));

// Turns a calendar date into the builder's plain year, month and day numbers, so that a test can
// work out an expiry with AddDays and then store it in a key. Month and day go through unsigned
// before they become int.
KeyDate Stored(Date d) {
  return KeyDate{static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
                 static_cast<int>(static_cast<unsigned>(d.day()))};
}

// Gives each test its own program with product tables, a black list and a started key reader.
// Tests change the settings through s(), write a file under the temporary "keys" folder, read it
// and then look at the reader's single record.
class KeyReading : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ASSERT forms end the set-up at once when a table fails to load, so a missing table shows
    // up here and not as a puzzling wrong name or verdict later.
    ASSERT_TRUE(t->Products.LoadProductTables());
    // The date given here is the one that the report lines show as 2008-11-05. The image is kept
    // in a fixture member so that it lives on through the test body after SetUp has returned.
    blackList_ = test::SoundBlackList(Ymd(2008, 11, 5), {100, ListedSerial});
    t->BlackList.SetBuiltInImage(blackList_);
    // The image has to be handed over before this call, since this is the step that loads it.
    ASSERT_TRUE(t->BlackList.LoadBuiltInBlackList());
    t->KeyReader.InitKeyReader();
    // Plain settings unless a test says otherwise.
    s().FixDate = false;
    s().SelectElapsing = true;
    // With this range a key that has 0 to 99 days left counts as elapsing. Tests that need a
    // plainly working key therefore use an expiry well beyond that, such as 2012, or choose their
    // own range.
    s().ElapsingRange = 100;
    s().ExtraSorting = true;
    s().UseFilter = false;
  }

  // Keys without a name of their own all go to "k.key", so each such write takes the place of the
  // one before. Tests that need several files at once pass different names.
  std::filesystem::path Write(const KeyFields& f, const std::string& name = "k.key") {
    return test::WriteKey(t.Dir / "keys" / name, f);
  }
  // Returns a reference to the reader's own record, not a copy. The next reading overwrites what
  // an earlier reference shows, so check or copy the values before calling Read again.
  const KeyRecord& Read(const std::filesystem::path& path) {
    t->KeyReader.ReadKey(path);
    return t->KeyReader.Record();
  }
  const KeyRecord& Read(const KeyFields& f) { return Read(Write(f)); }
  AppSettings& s() { return t->Settings; }

  // The dot reaches the test surroundings, such as the temporary folder and the recorded message
  // boxes, while the arrow reaches the program under test.
  test::TestProgram t;
  // Has to agree with the day the program under test takes as today, because the expiry offsets in
  // the state test are counted from it.
  Date today = Ymd(2008, 11, 20);

 private:
  std::vector<std::uint8_t> blackList_;
};

// A key is expired when its effective expiry lies before today, and elapsing when the days left
// are below the range. FixDate adds two days first: a stored -2 becomes 0 and is elapsing, -3
// becomes -1 and is expired, 97 becomes 99 and is elapsing, 98 becomes 100 and is working with a
// range of 100.
TEST_F(KeyReading, StateFollowsTheEffectiveExpiryAndTheSettings) {
  struct Case {
    int StoredExpiry;  // days from today
    bool FixDate;
    bool SelectElapsing;
    int Range;
    KeyState State;
  };
  // The rows come in pairs around each limit. An expiry of today is not expired yet, and with
  // range 0 it is not elapsing either, since 0 is not below 0. Turning SelectElapsing off removes
  // the elapsing state but leaves the expired one.
  const Case cases[] = {
      {-1, false, true, 100, KeyState::Expired},    {0, false, true, 1, KeyState::Elapsing},
      {0, false, true, 0, KeyState::Working},       {0, false, false, 100, KeyState::Working},
      {99, false, true, 100, KeyState::Elapsing},   {100, false, true, 100, KeyState::Working},
      {-2, true, true, 100, KeyState::Elapsing},    {-3, true, true, 100, KeyState::Expired},
      {98, true, true, 100, KeyState::Working},     {97, true, true, 100, KeyState::Elapsing},
      {-700, false, false, 100, KeyState::Expired}, {30, false, false, 100, KeyState::Working},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.StoredExpiry << " fix " << c.FixDate << " select "
                                    << c.SelectElapsing << " range " << c.Range);
    s().FixDate = c.FixDate;
    s().SelectElapsing = c.SelectElapsing;
    s().ElapsingRange = static_cast<std::int16_t>(c.Range);
    KeyFields f;
    // Early enough to lie before every expiry in the table; the earliest, 700 days back, is
    // 2006-12-21. The creation date thus never comes after the expiry.
    f.CreatedOn = KeyDate{2006, 1, 1};
    f.ExpiresOn = Stored(AddDays(today, c.StoredExpiry));
    const KeyRecord& r = Read(f);
    EXPECT_TRUE(r.ParseOk);
    EXPECT_EQ(r.State, c.State);
  }
}

// Fixes the order in which the verdicts win: a failed parse comes first, then the black list, then
// the dates. The same listed serial gives three rows that differ only in expiry or signature.
TEST_F(KeyReading, BlackListBeatsExpiryButNotAFailedParse) {
  struct Case {
    const char* Name;
    std::uint32_t Serial;
    KeyDate Expires;
    bool DamagedSignature;
    KeyState State;
  };
  const Case cases[] = {
      {"listed and working", ListedSerial, {2012, 1, 1}, false, KeyState::Blacklisted},
      {"listed and expired", ListedSerial, {2007, 1, 1}, false, KeyState::Blacklisted},
      {"listed, damaged signature", ListedSerial, {2012, 1, 1}, true, KeyState::UnknownFormat},
      {"not listed", ListedSerial + 1, {2012, 1, 1}, false, KeyState::Working},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyFields f;
    char serial[32];
    // The serial number is the last group, eight hexadecimal digits. The text takes 20 characters
    // and a terminator, so it fits the buffer. Padding with %08X keeps the leading zero of
    // 0BADBAD0.
    std::snprintf(serial, sizeof serial, "0000-000000-%08X", c.Serial);
    f.Serial = serial;
    f.ExpiresOn = c.Expires;
    test::KeyBytes bytes = test::BuildKey(f);
    // Changes the end of the first signature after the key is built, so all other fields, the
    // listed serial included, are as in the first row.
    if (c.DamagedSignature) bytes = test::WithSignature1Ending(bytes, 0x00);
    const KeyRecord& r = Read(test::WriteKeyBytes(t.Dir / "keys" / "b.key", bytes));
    EXPECT_EQ(r.State, c.State);
  }
}

TEST_F(KeyReading, FilesThatAreNoKeysAndKeysOfUnknownFormat) {
  // Long enough to be searched as a key but without a magic, which makes it a file that is no key
  // and not a key of unknown format.
  const auto text = test::WriteKeyBytes(t.Dir / "keys" / "readme.key", test::KeyBytes(300, 'x'));
  const KeyRecord& a = Read(text);
  EXPECT_EQ(a.State, KeyState::NotAKey);
  EXPECT_TRUE(!a.Digest);
  EXPECT_EQ(a.FileSize, 300);
  EXPECT_EQ(a.ProductId, "0000-000");  // read and searched like any file of key size

  KeyFields f;
  // This magic is recognised, so the file counts as a key and gets a digest and a serial, but its
  // state is unknown format and no new file name is made for it.
  f.Magic = "KLKF";
  const KeyRecord& b = Read(f);
  EXPECT_EQ(b.State, KeyState::UnknownFormat);
  EXPECT_TRUE(b.Digest.has_value());
  EXPECT_EQ(b.SerialHex, "1A2B3C4D");
  EXPECT_EQ(b.NewFileName, "");

  // A file of key size without a magic is still searched like any other, so
  // header lines in it give a serial number and the black-list verdict,
  // although it stays a file that is no key and gets no digest.
  std::string notes = "Notes:\r\nSerial Number: 0000-000000-00ABCDEF\r\n";
  // Pads the text with dots to 400 bytes; the two lines alone would be much shorter.
  notes.resize(400, '.');
  const KeyRecord& c =
      Read(test::WriteKeyBytes(t.Dir / "keys" / "notes.key", test::KeyBytes(notes.begin(), notes.end())));
  EXPECT_EQ(c.State, KeyState::NotAKey);
  EXPECT_FALSE(c.IsKeyFile);
  EXPECT_TRUE(!c.Digest);
  EXPECT_EQ(c.SerialText, "0000-000000-00ABCDEF");
  EXPECT_EQ(c.SerialNumber, 0x00ABCDEF);
  EXPECT_EQ(c.NewFileName, "");
  EXPECT_NE(c.ReportText.find("\r\nЧерный список:\t\t2008-11-05 - ключ чист\r\n"), std::string::npos)
      << c.ReportText;
}

// Reads a full key first and a much too short file second through the same record, so any value
// that a reading failed to clear would show up in the second set of checks.
TEST_F(KeyReading, EachReadStartsFromAnEmptyRecordAndReleasesTheBytes) {
  KeyFields f;
  f.LicenceType = 4;
  const KeyRecord& good = Read(f);
  EXPECT_EQ(good.ShortName, "KIS7");
  // The bytes are dropped once the reading is done, while their length stays in the record.
  EXPECT_TRUE(good.Data.empty());
  EXPECT_GT(good.DataLength, 0);

  const KeyRecord& r = Read(test::WriteKeyBytes(t.Dir / "keys" / "short.key", test::KeyBytes(10, 'K')));
  // The size is filled in even though ten bytes are too few to be a key.
  EXPECT_EQ(r.FileSize, 10);
  EXPECT_EQ(r.State, KeyState::NotAKey);
  EXPECT_EQ(r.ShortName, "");
  EXPECT_EQ(r.SerialNumber, 0);
  EXPECT_EQ(r.LicenceType, LicenceType::None);
  EXPECT_EQ(r.ZeroSection, "");
  EXPECT_EQ(r.CreatedOn, NoDate);
  EXPECT_EQ(r.EffectiveExpiry, NoDate);
  EXPECT_EQ(r.SubFolder, "");
  EXPECT_FALSE(r.IsKeyFile);
}

// Everything a reading fills, as one comparable text.
std::string Fields(const KeyRecord& r) {
  // Optional and yes/no values get a mark of their own, "-" when absent, so each keeps its place
  // between the separators and a difference points to one field. Data is left out; the caller
  // checks separately that it is empty.
  return Join(std::vector<std::string>{PathText(r.Path),
                                       std::to_string(r.FileSize),
                                       std::to_string(r.DataLength),
                                       r.ParseOk ? "ok" : "-",
                                       r.IsKeyFile ? "key" : "-",
                                       r.Digest ? DigestHex(*r.Digest) : "-",
                                       r.SerialText,
                                       r.SerialHex,
                                       std::to_string(r.SerialNumber),
                                       r.ProductId,
                                       r.ProductName,
                                       r.ShortName,
                                       r.IsHomeProduct ? "home" : "-",
                                       r.IdentifiedByName ? "by name" : "-",
                                       FormatIsoDate(r.CreatedOn, "-"),
                                       FormatIsoDate(r.ExpiresOn, "-"),
                                       FormatIsoDate(r.EffectiveExpiry, "-"),
                                       std::to_string(r.ValidityDays),
                                       std::to_string(r.LicenceCount),
                                       std::to_string(static_cast<int>(r.LicenceType)),
                                       r.NfrBasis ? "nfr" : "-",
                                       r.LicenceTypeText,
                                       r.ZeroSection,
                                       std::to_string(static_cast<int>(r.State)),
                                       r.Ignored ? "ignored" : "-",
                                       r.NewFileName,
                                       r.SubFolder,
                                       r.ReportText},
              "|");
}

// A key can be read in one call, or loaded by the static LoadKey into a separate ParsedKey and
// handed to FinishKey afterwards. Both ways have to leave the same record and the same product
// rows.
TEST_F(KeyReading, LoadingApartAndFinishingGiveWhatReadKeyGives) {
  s().FixDate = true;
  // Product rows are gathered only in this mode, so without it the row counts below would stay at
  // zero and compare nothing.
  s().UseAltNames = true;
  KeyFields klkf;
  klkf.Magic = "KLKF";
  std::string notes = "Notes:\r\nSerial Number: 0000-000000-00ABCDEF\r\n";
  notes.resize(400, '.');
  const std::filesystem::path keys = t.Dir / "keys";
  // Goes from a good key through an unknown format, a damaged signature, a text file with a serial
  // and a file that is too short to a missing file and finally the folder itself, which is no
  // regular file.
  const std::filesystem::path files[] = {
      Write(KeyFields{}, "working.key"),
      Write(klkf, "klkf.key"),
      test::WriteKeyBytes(keys / "damaged.key", test::WithSignature1Ending(test::BuildKey(KeyFields{}), 0)),
      test::WriteKeyBytes(keys / "notes.key", test::KeyBytes(notes.begin(), notes.end())),
      test::WriteKeyBytes(keys / "short.key", test::KeyBytes(10, 'K')),
      keys / "missing.key",
      keys,
  };
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(PathText(file));
    // Kept as text of its own because FinishKey below overwrites the record that Read refers to.
    const std::string whole = Fields(Read(file));
    const std::int32_t rows = t->KeyReader.ProductRowsCount();

    ParsedKey parsed;
    // LoadKey takes no path argument; the caller puts the path into the record beforehand.
    parsed.Record.Path = file;
    // Recognisable filler, to tell whether LoadKey wrote to the buffer or left it alone.
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    KeyReader::LoadKey(parsed, true, &bytes);
    const std::optional<Bytes> onDisk = ReadWholeFile(file);
    if (parsed.Record.IsKeyFile) {
      // Stops before the dereference on the next line if the file could not be read.
      ASSERT_TRUE(onDisk);
      EXPECT_EQ(bytes, *onDisk) << "the bytes as they are on disk, before parsing";
    } else {
      EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3})) << "only keys hand out their bytes";
    }
    // The parsed key is moved into the reader, so it must not be used after this call.
    t->KeyReader.FinishKey(std::move(parsed), true);
    EXPECT_EQ(Fields(t->KeyReader.Record()), whole);
    EXPECT_TRUE(t->KeyReader.Record().Data.empty());
    EXPECT_EQ(t->KeyReader.ProductRowsCount(), rows) << "the same product row, not a second one";
  }
  // Guards the comparison in the loop, which would also hold if no row had ever been added.
  EXPECT_GE(t->KeyReader.ProductRowsCount(), 1);
}

// One row of the naming table. Set is a plain function pointer, so the lambdas in the table cannot
// capture anything and may only change the fields they are given.
struct NameCase {
  const char* Name;
  void (*Set)(KeyFields&);
  const char* Settings;  // letters: F FixDate, L LowCase, S SimpleNames, A UseAltNames, x ExtraSorting off
  const char* NewFileName;
  const char* SubFolder;  // "/" stands for the platform's separator
};

// Swaps only a slash at the very end. The test for an empty text must come first, because back()
// on an empty string is undefined.
std::string WithSep(std::string s) {
  if (!s.empty() && s.back() == '/') s.back() = static_cast<char>(std::filesystem::path::preferred_separator);
  return s;
}

// A full name is licence type, short product name, expiry, "=" with the validity, "x" with the
// licence count, and serial. Commercial keys leave out the type, and the validity unless it is
// clearly shorter than the dates; a count of one is left out as well. Simple names keep just the
// serial, alternative names the product ID and the serial.
TEST_F(KeyReading, NewFileNamesAndSubFolders) {
  const NameCase cases[] = {
      {"trial",
       [](KeyFields& f) {
         f.LicenceType = 3;
         f.ExpiresOn = KeyDate{2010, 5, 2};
         f.ValidityDays = 91;
         f.LicenceCount = 10;
       },
       "", "\u0422RIAL_KIS7_2010-05-02=91_x10_1A2B3C4D.key", "\u0422RIAL/"},
      {"commercial year", [](KeyFields&) {}, "", "KIS7_2009-01-01_1A2B3C4D.key",
       "Kaspersky Internet Security 7/"},
      {"commercial month", [](KeyFields& f) { f.ValidityDays = 30; }, "", "KIS7_2009-01-01=30_1A2B3C4D.key",
       "Kaspersky Internet Security 7/"},
      {"two licences", [](KeyFields& f) { f.LicenceCount = 2; }, "", "KIS7_2009-01-01_x2_1A2B3C4D.key",
       "Kaspersky Internet Security 7/"},
      {"NFR in the name", [](KeyFields& f) { f.ProductName = "Kaspersky Internet Security 7.0 (NFR)"; }, "",
       "KIS7!_2009-01-01_1A2B3C4D.key", "Kaspersky Internet Security 7/"},
      {"fix date",
       [](KeyFields& f) {
         // A span of 365 days matches the validity, so no "=365" appears. The expiry of 30 April
         // plus two days gives 2 May in the name.
         f.CreatedOn = KeyDate{2009, 4, 30};
         f.ExpiresOn = KeyDate{2010, 4, 30};
       },
       "F", "KIS7_2010-05-02_1A2B3C4D.key", "Kaspersky Internet Security 7/"},
      {"beta, lower case", [](KeyFields& f) { f.LicenceType = 2; }, "L",
       "\u0412eta_kis7_2009-01-01=365_1a2b3c4d.key", "\u0412eta/"},
      {"NFR type, lower case", [](KeyFields& f) { f.LicenceType = 4; }, "L",
       "nfr_kis7_2009-01-01=365_1a2b3c4d.key", "nfr/"},
      {"commercial, lower case", [](KeyFields&) {}, "L", "kis7_2009-01-01_1a2b3c4d.key",
       "Kaspersky Internet Security 7/"},
      {"simple, lower case", [](KeyFields&) {}, "SL", "1a2b3c4d.key", "Kaspersky Internet Security 7/"},
      {"simple", [](KeyFields& f) { f.LicenceType = 5; }, "S", "1A2B3C4D.key", "OEM/"},
      {"alternative names", [](KeyFields&) {}, "A", "1230-851_1A2B3C4D.key", ""},
      {"simple names come first", [](KeyFields&) {}, "SA", "1A2B3C4D.key", ""},
      {"unknown product",
       [](KeyFields& f) {
         // An ID and a name that the product tables do not know: the ID itself takes the place of
         // the short name, and no sub-folder is chosen although the licence type is trial.
         f.LicenceType = 3;
         f.ProductMajor = 1999;
         f.ProductMinor = 999;
         f.ProductName = "Imaginary Suite";
       },
       "", "\u0422RIAL_1999-999_2009-01-01=365_1A2B3C4D.key", ""},
      {"no extra sorting", [](KeyFields&) {}, "x", "KIS7_2009-01-01_1A2B3C4D.key", ""},
      {"product without folder",
       [](KeyFields& f) {
         // The tables know this ID and give it a short name but no folder, so the sub-folder stays
         // empty even with extra sorting on.
         f.ProductMajor = 105;
         f.ProductMinor = 201;
         f.ProductName = "Imaginary Suite";
       },
       "", "KAV5+KAH_2009-01-01_1A2B3C4D.key", ""},
      {"Cyrillic letter in a folder",
       [](KeyFields& f) {
         // Lower case applies to the file name here, while the product's folder keeps its
         // capitals.
         f.ProductMajor = 1040;
         f.ProductMinor = 63;
         f.ProductName = "Kaspersky Anti-Hacker 1.8";
       },
       "L", "kah_2009-01-01_1a2b3c4d.key", "Kaspersky \u0410nti-Hacker/"},
      {"OEM of a product with folder",
       [](KeyFields& f) {
         // The folder of the licence type wins over the product's own folder from the row above.
         // The product name is left at the default, so the short name follows from the changed ID.
         f.LicenceType = 5;
         f.ProductMajor = 1040;
         f.ProductMinor = 63;
       },
       "", "OEM_KAH_2009-01-01=365_1A2B3C4D.key", "OEM/"},
      {"not parsed: no name, folder still chosen", [](KeyFields& f) { f.ValidityDays = 6; }, "", "",
       "Kaspersky Internet Security 7/"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string flags = c.Settings;
    // All five settings are set for each row, so nothing carries over from the row before.
    s().FixDate = flags.find('F') != std::string::npos;
    s().LowCase = flags.find('L') != std::string::npos;
    s().SimpleNames = flags.find('S') != std::string::npos;
    s().UseAltNames = flags.find('A') != std::string::npos;
    s().ExtraSorting = flags.find('x') == std::string::npos;
    KeyFields f;
    c.Set(f);
    const KeyRecord& r = Read(f);
    EXPECT_EQ(r.NewFileName, c.NewFileName);
    EXPECT_EQ(r.SubFolder, WithSep(c.SubFolder));
  }
}

// The validity appears once the span exceeds validity plus slack. For 101 days the limit is 101 +
// 65 = 166, so 167 shows it. For 184 a third is 61, giving 245 as the last hidden span; for 365 it
// is 122, giving 487. Some of these keys have expired by today, which does not keep them from
// getting a name.
TEST_F(KeyReading, ValidityIsShownWhenThePeriodIsClearlyShorterThanTheDates) {
  struct Case {
    int Validity;
    int Span;  // days from creation to expiry
    bool Shown;
  };
  // Slack: 35 up to 100 days, 65 up to 183, then a third rounded.
  const Case cases[] = {{100, 135, false}, {100, 136, true}, {101, 166, false}, {101, 167, true},
                        {183, 248, false}, {183, 249, true}, {184, 245, false}, {184, 246, true},
                        {365, 487, false}, {365, 488, true}, {7, 42, false},    {7, 43, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Validity << " over " << c.Span);
    KeyFields f;
    f.CreatedOn = KeyDate{2008, 1, 1};
    f.ExpiresOn = Stored(AddDays(Ymd(2008, 1, 1), c.Span));
    f.ValidityDays = static_cast<std::uint16_t>(c.Validity);
    const KeyRecord& r = Read(f);
    // The number is enclosed by "=" and "_" so that only the whole validity section matches, not a
    // longer number that begins with the same digits.
    std::string section = "=";
    section += std::to_string(c.Validity);
    section += '_';
    EXPECT_EQ(r.NewFileName.find(section) != std::string::npos, c.Shown) << r.NewFileName;
  }
}

TEST_F(KeyReading, ShortNameFollowsLowCase) {
  s().LowCase = true;
  KeyFields f;
  EXPECT_EQ(Read(f).ShortName, "kis7");
  EXPECT_TRUE(t->KeyReader.Record().IsHomeProduct);
  EXPECT_TRUE(t->KeyReader.Record().IdentifiedByName);
}

// A row stands for a product, not for a file: reading the same product twice adds one row. A key
// that fails to parse still adds its product, while a key without a product name adds nothing.
TEST_F(KeyReading, ProductRowsGatherDistinctProductsInTheAlternativeNamesMode) {
  s().UseAltNames = true;
  KeyFields kav7;
  kav7.ProductMajor = 1229;
  kav7.ProductMinor = 850;
  kav7.ProductName = "Kaspersky Anti-Virus 7.0";
  Read(kav7);
  Read(kav7);
  KeyFields broken;
  broken.ProductMajor = 1999;
  broken.ProductMinor = 999;
  broken.ProductName = "Imaginary Suite";
  // Too short a validity makes the parse fail; the validity test above shows that 7 days still
  // pass.
  broken.ValidityDays = 6;
  Read(broken);
  KeyFields nameless;
  // Removes the name altogether, which is not the same as storing an empty one. The product ID
  // stays, so it is the missing name that keeps the row out.
  nameless.ProductName.reset();
  Read(nameless);

  EXPECT_EQ(t->KeyReader.ProductRowsCount(), 2);
  // Rows are joined by line breaks with none after the last. The unknown product keeps its
  // columns, with both short-name columns empty.
  EXPECT_EQ(t->KeyReader.ProductRowsText(),
            "1229-850;~KAV7;KAV7;Kaspersky Anti-Virus 7.0;+\r\n"
            "1999-999;;;Imaginary Suite;-");

  // Outside the alternative-names mode a new product adds no row, and the rows gathered before are
  // kept.
  s().UseAltNames = false;
  KeyFields other;
  other.ProductMajor = 1169;
  other.ProductMinor = 515;
  Read(other);
  EXPECT_EQ(t->KeyReader.ProductRowsCount(), 2);

  // Starting the reader again is what empties the rows.
  t->KeyReader.InitKeyReader();
  EXPECT_EQ(t->KeyReader.ProductRowsCount(), 0);
  EXPECT_EQ(t->KeyReader.ProductRowsText(), "");
}

std::string Report(const std::vector<std::string>& lines) { return Join(lines, "\r\n"); }

// The report shows the stored expiry, 1 January, while the new name carries the fixed one, 3
// January. The validity is part of that name because the dates span 731 days, far beyond 365 +
// 122.
TEST_F(KeyReading, ReportOfAWorkingKey) {
  s().FixDate = true;
  KeyFields f;
  f.ExpiresOn = KeyDate{2010, 1, 1};
  const auto path = Write(f);
  const KeyRecord& r = Read(path);
  EXPECT_EQ(r.ReportText,
            Report({"Проверяемый файл-ключ:", PathText(path),
                    "Размер файла, байт:\t" + std::to_string(std::filesystem::file_size(path)),
                    "Состояние ключа:\t\tключ рабочий", "",
                    "Название продукта:\tKaspersky Internet Security 7.0", "ID продукта:\t\t1230-851",
                    "Дата создания:\t\t1 января 2008г.", "Дата истечения:\t\t1 января 2010г.",
                    "Срок действия, дней:\t365", "Тип лицензии:\t\tкоммерческая", "Количество лицензий:\t1",
                    "Черный список:\t\t2008-11-05 - ключ чист", "",
                    "Новое имя файла:\t\tKIS7_2010-01-03=365_1A2B3C4D.key"}));

  // Builds the report anew in the same record, so the reference taken above sees the new text.
  // With false, the blank line and the new file name are left out and the black-list line comes
  // last.
  t->KeyReader.BuildKeyReport(false);
  EXPECT_TRUE(r.ReportText.ends_with("\r\nЧерный список:\t\t2008-11-05 - ключ чист"));
}

// Sizes past 2 GB (sparse files: no disk used) are shown as they are.
TEST_F(KeyReading, ReportOfAFileThatIsNoKey) {
  struct Case {
    std::uintmax_t Size;
    const char* Shown;
  };
  // The second size does not fit a signed 32-bit number. The third does not fit an unsigned one
  // either and would shrink to 17 if it were cut to 32 bits.
  for (const Case c :
       {Case{300, "300"}, Case{3ull << 30, "3221225472"}, Case{(4ull << 30) + 17, "4294967313"}}) {
    SCOPED_TRACE(c.Shown);
    const auto path = test::WriteKeyBytes(t.Dir / "keys" / "notes.key", test::KeyBytes(300, 'x'));
    std::filesystem::resize_file(path, c.Size);
    // All headings stay in the report with nothing after them. That includes the product ID,
    // although the record of such a file holds "0000-000".
    EXPECT_EQ(
        Read(path).ReportText,
        Report({"Проверяемый файл-ключ:", PathText(path), std::string("Размер файла, байт:\t") + c.Shown,
                "Состояние ключа:\t\tфайл не является ключом", "", "Название продукта:\t", "ID продукта:\t\t",
                "Дата создания:\t\t", "Дата истечения:\t\t", "Срок действия, дней:\t", "Тип лицензии:\t\t",
                "Количество лицензий:\t", "Черный список:\t\t", "", "Новое имя файла:\t\t"}));
    // Keeps a file with a size of several gigabytes from staying behind after its check.
    std::filesystem::remove(path);
  }
}

// Each row looks for one piece of the report. Pieces that end in a line break right after the tabs
// prove that the value is empty, since any text there would come in between.
TEST_F(KeyReading, ReportLinesThatDependOnTheKey) {
  struct Case {
    const char* Name;
    void (*Set)(KeyFields&);
    std::string Line;
  };
  // Serial 80000000 is negative as a signed 32-bit number, so its black-list line stays blank. The
  // pair of expiry rows shows that the date line keeps the stored day while the new name takes the
  // fixed one.
  const Case cases[] = {
      {"listed", [](KeyFields& f) { f.Serial = "0000-000000-0BADBAD0"; },
       "Черный список:\t\t2008-11-05 - ключ заблокирован"},
      {"negative serial", [](KeyFields& f) { f.Serial = "0000-000000-80000000"; }, "Черный список:\t\t\r\n"},
      {"no product ID",
       [](KeyFields& f) {
         f.ProductMajor = 0;
         f.ProductMinor.reset();
       },
       "ID продукта:\t\t\r\n"},
      {"unsigned copy", [](KeyFields&) {}, "Состояние ключа:\t\tнеизвестный (устаревший?) формат ключа"},
      {"unsigned copy keeps its data", [](KeyFields&) {}, "Тип лицензии:\t\tкоммерческая"},
      {"stored expiry with fix date",
       [](KeyFields& f) {
         f.ExpiresOn = KeyDate{2010, 4, 30};
       },
       "Дата истечения:\t\t30 апреля 2010г."},
      {"new name carries the fixed date",
       [](KeyFields& f) {
         f.ExpiresOn = KeyDate{2010, 4, 30};
       },
       "Новое имя файла:\t\tKIS7_2010-05-02=365_1A2B3C4D.key"},
      {"bad validity is still shown", [](KeyFields& f) { f.ValidityDays = 1831; },
       "Срок действия, дней:\t1831\r\n"},
  };
  s().FixDate = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeyFields f;
    c.Set(f);
    test::KeyBytes bytes = test::BuildKey(f);
    // The row's name decides here: those starting with "unsigned" get their signatures zeroed
    // after building. Renaming such a row would quietly change what it tests.
    if (std::string(c.Name).starts_with("unsigned")) bytes = test::WithSignaturesZeroed(bytes);
    const KeyRecord& r = Read(test::WriteKeyBytes(t.Dir / "keys" / "r.key", bytes));
    EXPECT_NE(r.ReportText.find(c.Line), std::string::npos) << r.ReportText;
  }
}

// A key that meets the filter's condition is the one to be ignored. The verdict goes into the
// record and forms the last line of the report.
TEST_F(KeyReading, FilterVerdictLandsInTheRecordAndTheReport) {
  s().UseFilter = true;
  // Starts from a filter without conditions, so the one set next is the only one that can decide.
  s().Filter = EmptyFilter;
  s().Filter.ByState = 8;  // expired keys
  KeyFields expired;
  expired.ExpiresOn = KeyDate{2008, 1, 1};
  const KeyRecord& a = Read(expired);
  EXPECT_TRUE(a.Ignored);
  EXPECT_TRUE(a.ReportText.ends_with("\r\nФильтр:\t\t\tключ будет проигнорирован"));

  KeyFields working;
  working.ExpiresOn = KeyDate{2012, 1, 1};
  const KeyRecord& b = Read(working);
  EXPECT_FALSE(b.Ignored);
  EXPECT_TRUE(b.ReportText.ends_with("\r\nФильтр:\t\t\tключ считается нужным"));

  // The key folder's "Ignored" sub-folder is the one the run set.
  s().Filter = EmptyFilter;
  s().Filter.InDirIgnored = true;
  // Has to be set before the readings below, which compare each key's path with it. "Ignored2"
  // begins with the same letters but is another folder, so a mere comparison of the text's
  // beginning would give the wrong verdict.
  t->KeyReader.SetIgnoredFolder(t.Dir / "keys" / "Ignored");
  EXPECT_TRUE(Read(test::WriteKey(t.Dir / "keys" / "Ignored" / "a.key", working)).Ignored);
  EXPECT_FALSE(Read(test::WriteKey(t.Dir / "keys" / "Ignored2" / "a.key", working)).Ignored);

  s().UseFilter = false;
  EXPECT_FALSE(Read(expired).Ignored);
}

// The icon depends on the state alone: an error for no key, information for working and elapsing
// keys, a warning for the others.
TEST_F(KeyReading, KeyInformationBoxIconFollowsTheState) {
  struct Case {
    const char* Name;
    test::KeyBytes Bytes;
    MessageIcon Icon;
  };
  KeyFields working;
  working.ExpiresOn = KeyDate{2012, 1, 1};
  KeyFields elapsing;
  // Eleven days after today, well within the range of 100 set by the fixture.
  elapsing.ExpiresOn = KeyDate{2008, 12, 1};
  KeyFields expired;
  expired.ExpiresOn = KeyDate{2008, 1, 1};
  KeyFields listed = working;
  listed.Serial = "0000-000000-0BADBAD0";
  KeyFields klkf = working;
  klkf.Magic = "KLKF";
  const Case cases[] = {
      {"no key", test::KeyBytes(300, 'x'), MessageIcon::Error},
      {"working", test::BuildKey(working), MessageIcon::Information},
      {"elapsing", test::BuildKey(elapsing), MessageIcon::Information},
      {"expired", test::BuildKey(expired), MessageIcon::Warning},
      {"blacklisted", test::BuildKey(listed), MessageIcon::Warning},
      {"unknown format", test::BuildKey(klkf), MessageIcon::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The recorded messages pile up over the loop, so they are cleared to let the count of one
    // below apply to this row alone.
    t.Ui.Messages.clear();
    // Reads the file by itself, with no ReadKey before it, and leaves the result in the reader's
    // record, with which the message text is compared below.
    t->KeyReader.ShowKeyInfo(test::WriteKeyBytes(t.Dir / "keys" / "show.key", c.Bytes));
    // Ends the test if no message came, before the first element is used.
    ASSERT_EQ(t.Ui.Messages.size(), 1u);
    const Message& m = t.Ui.Messages[0];
    EXPECT_EQ(m.Icon, c.Icon);
    EXPECT_EQ(m.Buttons, MessageButtons::Ok);
    EXPECT_EQ(m.Title, "Vostrel");
    EXPECT_EQ(m.Text(), t->KeyReader.Record().ReportText);
  }
}

// These are the texts that the report puts on its state line, so a changed wording also affects
// the report tests above.
TEST(KeyStateText, EveryStateHasItsText) {
  EXPECT_EQ(StateText(KeyState::NotAKey), "файл не является ключом");
  EXPECT_EQ(StateText(KeyState::Working), "ключ рабочий");
  EXPECT_EQ(StateText(KeyState::Elapsing), "ключ рабочий, но заканчивается");
  EXPECT_EQ(StateText(KeyState::Blacklisted), "ключ заблокирован");
  EXPECT_EQ(StateText(KeyState::Expired), "срок действия ключа истек");
  EXPECT_EQ(StateText(KeyState::UnknownFormat), "неизвестный (устаревший?) формат ключа");
}

// Works on a record of its own without a reader. The fields are first given values that a reset
// has to undo.
TEST(KeyRecordReset, AResetRecordReadsAsAFileThatIsNoKey) {
  KeyRecord r;
  r.State = KeyState::Working;
  // What counts is that the optional holds a digest at all, not which one, so that the reset has
  // something to remove.
  r.Digest = Md5Digest{};
  r.ExpiresOn = Ymd(2010, 1, 1);
  r.SubFolder = "x";
  ResetKeyRecord(r);
  EXPECT_EQ(r.State, KeyState::NotAKey);
  EXPECT_TRUE(!r.Digest);
  EXPECT_EQ(r.ExpiresOn, NoDate);
  EXPECT_EQ(r.CreatedOn, NoDate);
  EXPECT_EQ(r.EffectiveExpiry, NoDate);
  EXPECT_EQ(r.SubFolder, "");
}

}  // namespace
}  // namespace vostrel
