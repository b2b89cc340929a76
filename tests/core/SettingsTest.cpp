/*
 * Checks the settings reader at two levels: IniFile, which finds an ini file and reads single
 * values from it, and LoadSettings, which fills the program's settings through such a reader. The
 * tests write real files into a temporary folder, mostly as Windows-1251 with CR LF, and compare
 * what comes back. An IniFile needs SetINIFile to choose file and section before anything is read;
 * afterwards the file may be rewritten and read again. Text that is missing or malformed yields
 * the caller's default rather than an error, and a load starts from defaults, so nothing set in
 * memory earlier survives it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/Program.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "shared/Text.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TestProgram;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps line ends and NUL bytes exactly as given; text mode on Windows would turn
  // each LF into CR LF a second time.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Settings files are written as a Windows editor would: Windows-1251, CR LF.
void WriteIni(const fs::path& path, const std::string& utf8) {
  std::string text;
  for (char c : utf8) {
    // Going byte by byte is fine in UTF-8, where the LF byte never occurs inside a longer
    // character: "a\nb" becomes "a\r\nb".
    if (c == '\n') text += '\r';
    text += c;
  }
  WriteBytes(path, Utf8ToCp1251(text));
}

// ---------------------------------------------------------------- the reader

class IniFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  IniFile ini;

  // Replaces the file and points the reader at it, so one test can call this repeatedly with new
  // content.
  void Use(const std::string& content, const std::string& section = "Vostrel") {
    WriteIni(dir / "Vostrel.ini", content);
    ini.SetINIFile(IniBaseFolder::ProgramFolder, dir.path(), "", "Vostrel", false, section);
  }
};

TEST_F(IniFileTest, FindsFilesBesideTheProgram) {
  // Choosing a file that does not exist is allowed: the path is set all the same, and reads give
  // the default.
  ini.SetINIFile(IniBaseFolder::ProgramFolder, dir.path(), "", "Vostrel", false, "Vostrel");
  EXPECT_EQ(ini.FilePath(), dir / "Vostrel.ini");
  EXPECT_FALSE(ini.INIFileExists());
  EXPECT_EQ(ini.ReadINIString("Key", "dflt"), "dflt");

  ini.SetINIFile(IniBaseFolder::ProgramFolder, dir.path(), "", "a.b", false, "");
  EXPECT_EQ(ini.FilePath(), dir / "a.b");  // a dot in the name: no extension added
  EXPECT_EQ(ini.Section(), "Vostrel");     // an empty section keeps the previous one

  // With the flag set to true the subfolder is created, though the ini file itself is not.
  ini.SetINIFile(IniBaseFolder::ProgramFolder, dir.path(), "conf", "x", true, "Other");
  EXPECT_EQ(ini.FilePath(), dir / "conf" / "x.ini");
  EXPECT_TRUE(fs::is_directory(dir / "conf"));
  EXPECT_EQ(ini.Section(), "Other");

  // A folder of that name is no settings file.
  fs::create_directory(dir / "d.ini");
  ini.SetINIFile(IniBaseFolder::ProgramFolder, dir.path(), "", "d", false, "");
  EXPECT_FALSE(ini.INIFileExists());
}

TEST_F(IniFileTest, ReadsValuesTheWayTheWindowsReaderDoes) {
  Use("; settings\n"
      "Orphan=before any section\n"
      "[Other]\n"
      "Shared=other\n"
      "[ vostrel ]\n"
      "  Plain =  value with  blanks  \n"
      "Quoted=\"  in quotes \"\n"
      "Single='x'\n"
      "Unbalanced=\"x\n"
      "Empty=\n"
      "Cyrillic=Ключ ёжик\n"
      ";Commented=yes\n"
      "  ; Indented=yes\n"
      "NoEquals\n"
      "Twice=first\n"
      "Twice=second\n"
      "a=b=c\n"
      "[Third]\n"
      "Late=third\n"
      "[VOSTREL]\n"
      "Repeated=section seen twice\n");
  struct Case {
    const char* key;
    const char* expected;
  };
  // Names match in any letter case and without the blanks around them, and " vostrel " in brackets
  // is the wanted section. Only a matching pair of quotes is removed, which keeps the blanks
  // inside it; a lone quote stays in the value. The first of two equal keys wins, and so does the
  // first of two equal sections, which is why Repeated is not found.
  const Case cases[] = {
      {"plain", "value with  blanks"},
      {"PLAIN", "value with  blanks"},
      {"Quoted", "  in quotes "},
      {"Single", "x"},
      {"Unbalanced", "\"x"},
      {"Empty", ""},
      {"Cyrillic", "Ключ ёжик"},
      {"Commented", "<default>"},
      {"; Indented", "<default>"},
      {"NoEquals", "<default>"},
      {"Twice", "first"},
      {"a", "b=c"},
      {"Shared", "<default>"},
      {"Orphan", "<default>"},
      {"Late", "<default>"},
      {"Repeated", "<default>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ini.ReadINIString(c.key, "<default>"), c.expected) << c.key;
}

TEST_F(IniFileTest, CyrillicSectionNamesIgnoreCaseToo) {
  // Section and key are both asked for in capitals, so the comparison has to fold Cyrillic letters
  // and not just ASCII ones.
  Use("[Настройки]\nКлюч=1\n", "НАСТРОЙКИ");
  EXPECT_EQ(ini.ReadINIString("КЛЮЧ", "0"), "1");
}

TEST_F(IniFileTest, ValuesAreCutAt2047CharactersAndAtNul) {
  // The NUL is joined on as a separate string because a literal passed as a C string would end
  // there. The last lines end in a bare LF, a bare CR and nothing at all, and all three must still
  // be read.
  WriteBytes(dir / "Vostrel.ini", "[Vostrel]\r\nLong=" + std::string(3000, '\xE6') + "\r\nNul=ab" +
                                      std::string(1, '\0') + "cd\r\nLf=unix\nCr=old mac\rNext=1");
  ini.SetINIFile(IniBaseFolder::ProgramFolder, dir.path(), "", "Vostrel", false, "Vostrel");
  std::string longValue = ini.ReadINIString("Long", "");
  // Compared as UTF-32 because the limit counts characters: 2047 of these letters take 4094 bytes
  // in UTF-8.
  EXPECT_EQ(ToU32(longValue), std::u32string(2047, U'ж'));
  EXPECT_EQ(ini.ReadINIString("Nul", ""), "ab");
  EXPECT_EQ(ini.ReadINIString("Lf", ""), "unix");
  EXPECT_EQ(ini.ReadINIString("Cr", ""), "old mac");
  EXPECT_EQ(ini.ReadINIString("Next", ""), "1");
}

TEST_F(IniFileTest, ByteOrderMarksChooseTheEncoding) {
  WriteBytes(dir / "Vostrel.ini", "\xEF\xBB\xBF[Vostrel]\r\nName=Ключ\r\n");
  ini.SetINIFile(IniBaseFolder::ProgramFolder, dir.path(), "", "Vostrel", false, "Vostrel");
  EXPECT_EQ(ini.ReadINIString("Name", ""), "Ключ");

  std::string utf16 = "\xFF\xFE";
  // Spells the text out as UTF-16 with the low byte first, so Ё (U+0401) is written as 01 04. The
  // loop also meets the literal's closing zero and must stop there, or it would end up in the
  // file.
  for (char32_t c : U"[Vostrel]\r\nName=Ёж\r\n") {
    if (c == 0) break;
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  WriteBytes(dir / "Vostrel.ini", utf16);
  // SetINIFile is not called again, so the reader has to notice the new content and its new
  // encoding by itself.
  EXPECT_EQ(ini.ReadINIString("Name", ""), "Ёж");
}

TEST_F(IniFileTest, ReadINILongNumbers) {
  struct Case {
    const char* text;
    std::int32_t minimum;
    std::int32_t maximum;
    // Decides what happens to a number outside the range that still fits 32 bits: 101 with a
    // maximum of 100 gives 100 when set, and the default when not.
    bool clamp;
    std::int32_t expected;
  };
  const std::int32_t lo = INT32_MIN;
  const std::int32_t hi = INT32_MAX;
  // Rounding comes before the check for 32 bits. So -2147483648.5 goes to the even -2147483648 and
  // is accepted, while 2147483647.5 goes to 2147483648, no longer fits and gives the default 7
  // even with clamping. The whole text must be a number: "12abc" is not read as 12.
  const Case cases[] = {
      {"42", 0, 100, false, 42},
      {"+42", 0, 100, false, 42},
      {"0042", 0, 100, false, 42},
      {"4.5", 0, 100, false, 4},  // halves go to the even neighbour
      {"5.5", 0, 100, false, 6},
      {"4.51", 0, 100, false, 5},
      {"4.49999", 0, 100, false, 4},
      {"-2.5", lo, hi, false, -2},
      {"-3.5", lo, hi, false, -4},
      {"0.5", 0, 100, false, 0},
      {".7", 0, 100, false, 1},
      {"7.", 0, 100, false, 7},
      {"1e2", 0, 100, false, 100},
      {"25E-1", 0, 100, false, 2},
      {"1.5e+1", 0, 100, false, 15},
      {"3e-999999999999", 0, 100, false, 0},
      {"0e999999999999", 0, 100, false, 0},
      {"abc", 0, 100, false, 7},
      {"12abc", 0, 100, false, 7},
      {"1 2", 0, 100, false, 7},
      {"0x10", 0, 100, false, 7},
      {".", 0, 100, false, 7},
      {"-", 0, 100, false, 7},
      {"1e", 0, 100, false, 7},
      {"e5", 0, 100, false, 7},
      {"1,5", 0, 100, false, 7},
      {"", 0, 100, false, 7},
      {"101", 0, 100, false, 7},
      {"101", 0, 100, true, 100},
      {"-1", 0, 100, false, 7},
      {"-1", 0, 100, true, 0},
      {"2147483647", lo, hi, false, hi},
      {"-2147483648", lo, hi, false, lo},
      {"2147483648", lo, hi, false, 7},  // does not fit: the default, clamp or not
      {"2147483648", 0, 100, true, 7},
      {"2147483647.5", lo, hi, true, 7},
      {"-2147483648.5", lo, hi, false, lo},
      {"99999999999999999999", 0, 100, true, 7},
      {"1e10", 0, 100, true, 7},
  };
  for (const Case& c : cases) {
    Use(std::string("[Vostrel]\nValue=") + c.text + "\n");
    EXPECT_EQ(ini.ReadINILong("Value", 7, c.minimum, c.maximum, c.clamp), c.expected) << '"' << c.text << '"';
  }
  // A missing key reads as the default's text and passes the same range
  // check: unclamped it stays, clamped it is pulled into the range.
  Use("[Vostrel]\n");
  EXPECT_EQ(ini.ReadINILong("Value", -1, 0, 1, false), -1);
  EXPECT_EQ(ini.ReadINILong("Value", 500, 0, 1, true), 1);
}

// ---------------------------------------------------------------- LoadSettings

class LoadSettingsTest : public ::testing::Test {
 protected:
  TestProgram program;

  // LoadSettings is given this folder and base name by the tests, which together lead to the path
  // IniPath returns.
  void SetUp() override {
    program->Startup.ProgramFolder = program.Dir / "prog";
    program->Startup.ProgramBaseName = "Vostrel";
  }
  fs::path IniPath() { return program.Dir / "prog" / "Vostrel.ini"; }
};

// Starts out as the defaults a load gives without a file, so a test names just the fields its file
// changes.
struct Expected {
  bool SelectElapsing = true;
  std::int16_t ElapsingRange = 100;
  bool ExtraSorting = true;
  bool FixDate = true;
  bool SimpleNames = false;
  bool LowCase = false;
};

void ExpectSettings(const AppSettings& s, const Expected& e) {
  EXPECT_EQ(s.SelectElapsing, e.SelectElapsing);
  EXPECT_EQ(s.ElapsingRange, e.ElapsingRange);
  EXPECT_EQ(s.ExtraSorting, e.ExtraSorting);
  EXPECT_EQ(s.FixDate, e.FixDate);
  EXPECT_EQ(s.SimpleNames, e.SimpleNames);
  EXPECT_EQ(s.LowCase, e.LowCase);
  // These three are expected off after any load in these tests, including those where UseFilter
  // was on beforehand.
  EXPECT_FALSE(s.UseFilter);
  EXPECT_FALSE(s.UseAltNames);
  EXPECT_FALSE(s.UANNoID);
}

TEST_F(LoadSettingsTest, WithoutAFileEverythingIsDefaultAndNothingIsCreated) {
  // Set away from the defaults first, so the checks below show that the load resets them and does
  // not merely leave them alone.
  program->Settings.UseFilter = true;
  program->Settings.Filter = EmptyFilter;
  LoadSettings(program->Settings, program->Ini, program->Startup.ProgramFolder,
               program->Startup.ProgramBaseName);
  ExpectSettings(program->Settings, Expected{});
  EXPECT_TRUE(FiltersEqual(program->Settings.Filter, PresetHome, true));
  EXPECT_EQ(program->Ini.FilePath(), IniPath());
  EXPECT_FALSE(fs::exists(IniPath()));
}

TEST_F(LoadSettingsTest, ValuesFromTheFile) {
  struct Case {
    const char* lines;
    Expected expected;
  };
  // Builds an expectation from the defaults plus one change, which keeps a table row down to what
  // differs.
  auto with = [](auto change) {
    Expected e;
    change(e);
    return e;
  };
  // Switches take 0 or 1; 2 and -1 give the default instead of counting as true. ElapsingRange is
  // pulled into 10 to 365, so 5 becomes 10 and 1000 becomes 365, but 99999999999 does not fit 32
  // bits and gives the default 100, not 365.
  const Case cases[] = {
      {"SelectElapsing=0", with([](Expected& e) { e.SelectElapsing = false; })},
      {"SelectElapsing=2", Expected{}},
      {"SelectElapsing=-1", Expected{}},
      {"SimpleNames=-1", Expected{}},
      {"SimpleNames=1", with([](Expected& e) { e.SimpleNames = true; })},
      {"LowCase=1\nExtraSorting=0\nFixDate=0",
       with([](Expected& e) { e.LowCase = true, e.ExtraSorting = false, e.FixDate = false; })},
      {"FixDate=yes", Expected{}},
      {"ElapsingRange=5", with([](Expected& e) { e.ElapsingRange = 10; })},
      {"ElapsingRange=1000", with([](Expected& e) { e.ElapsingRange = 365; })},
      {"ElapsingRange=many", Expected{}},
      {"ElapsingRange=45", with([](Expected& e) { e.ElapsingRange = 45; })},
      {"ElapsingRange=44.5", with([](Expected& e) { e.ElapsingRange = 44; })},
      {"ElapsingRange=99999999999", Expected{}},
      {"ElapsingRange=-99999999999", Expected{}},
      {"elapsingrange = \"30\"", with([](Expected& e) { e.ElapsingRange = 30; })},
  };
  for (const Case& c : cases) {
    WriteIni(IniPath(), std::string("[Vostrel]\n") + c.lines + "\n");
    // The same settings object serves all cases, so a value left over from the case before would
    // show up as a mismatch.
    LoadSettings(program->Settings, program->Ini, program->Startup.ProgramFolder,
                 program->Startup.ProgramBaseName);
    SCOPED_TRACE(c.lines);
    ExpectSettings(program->Settings, c.expected);
  }
}

TEST_F(LoadSettingsTest, KeysOfOtherSectionsAreNotSeen) {
  // The first section holds valid values for known keys; reading them by mistake would change
  // SimpleNames and ElapsingRange.
  WriteIni(IniPath(), "[Settings]\nSimpleNames=1\nElapsingRange=30\n[Vostrel]\nLowCase=1\n");
  LoadSettings(program->Settings, program->Ini, program->Startup.ProgramFolder,
               program->Startup.ProgramBaseName);
  Expected e;
  e.LowCase = true;
  ExpectSettings(program->Settings, e);
}

TEST_F(LoadSettingsTest, ABaseNameWithADotReadsAFileWithoutExtension) {
  program->Startup.ProgramBaseName = "Vostrel.old";
  WriteIni(program.Dir / "prog" / "Vostrel.old", "[Vostrel]\nSimpleNames=1\n");
  // A decoy: if the extension were added despite the dot, LowCase would come out true and
  // SimpleNames false.
  WriteIni(program.Dir / "prog" / "Vostrel.old.ini", "[Vostrel]\nLowCase=1\n");
  LoadSettings(program->Settings, program->Ini, program->Startup.ProgramFolder,
               program->Startup.ProgramBaseName);
  Expected e;
  e.SimpleNames = true;
  ExpectSettings(program->Settings, e);
}

TEST_F(LoadSettingsTest, ALoadBringsBackTheFileAfterChangesInMemory) {
  WriteIni(IniPath(), "[Vostrel]\nElapsingRange=30\n");
  LoadSettings(program->Settings, program->Ini, program->Startup.ProgramFolder,
               program->Startup.ProgramBaseName);
  // Changes memory only; the file still says 30, and the second load must return to that and to
  // the default filter.
  program->Settings.ElapsingRange = 200;
  program->Settings.UseFilter = true;
  program->Settings.Filter = PresetWKS;
  program->Settings.SimpleNames = true;
  LoadSettings(program->Settings, program->Ini, program->Startup.ProgramFolder,
               program->Startup.ProgramBaseName);
  Expected e;
  e.ElapsingRange = 30;
  ExpectSettings(program->Settings, e);
  EXPECT_TRUE(FiltersEqual(program->Settings.Filter, PresetHome, true));
}

TEST_F(LoadSettingsTest, AnExplicitFileReplacesTheOneBesideTheProgram) {
  WriteIni(IniPath(), "[Vostrel]\nLowCase=1\n");
  WriteIni(program.Dir / "my settings.conf", "[Vostrel]\nSimpleNames=1\n");
  // This form takes the full path of the file, whatever its extension. The file beside the program
  // sets LowCase, so the check also shows that the two are not merged.
  LoadSettings(program->Settings, program->Ini, program.Dir / "my settings.conf");
  Expected e;
  e.SimpleNames = true;
  ExpectSettings(program->Settings, e);
  EXPECT_EQ(program->Ini.FilePath(), program.Dir / "my settings.conf");

  // A missing explicit file gives plain defaults: neither the LowCase of the file beside the
  // program nor the SimpleNames of the previous load may appear.
  LoadSettings(program->Settings, program->Ini, program.Dir / "missing.ini");
  ExpectSettings(program->Settings, Expected{});
}

}  // namespace
}  // namespace vostrel
