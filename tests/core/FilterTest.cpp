#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "filter/Filter.h"
#include "filter/KeyFilter.h"
#include "keys/KeyReader.h"
#include "keys/KeyRecord.h"
#include "settings/AppSettings.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- presets

TEST(FilterPresets, HoldTheirExactValues) {
  struct Case {
    const char* name;
    KeyFilter filter;
    std::int32_t byState;
    std::int32_t byLicType;
    bool hasNotStr;
    const char* str;
  };
  const Case cases[] = {
      {"empty", EmptyFilter, 0, 0, false, ""},
      {"home", PresetHome, 28, 30, true, "KAV[678][_!] KIS[678][_!]"},
      {"wks", PresetWKS, 28, 30, true, "KAV#WKS[_!] KAV#FS[_!]"},
      {"magazine", PresetMagazine, 28, 22, true, "*!_*=* NFR_*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.filter.ByState, c.byState);
    EXPECT_EQ(c.filter.ByLicType, c.byLicType);
    EXPECT_EQ(c.filter.HasNotStr, c.hasNotStr);
    EXPECT_EQ(c.filter.Str, c.str);
    EXPECT_FALSE(c.filter.ByProductCorp);
    EXPECT_FALSE(c.filter.ByProductHome);
    EXPECT_EQ(c.filter.ByLicCount, 0);
    EXPECT_FALSE(c.filter.InDirIgnored);
    EXPECT_FALSE(c.filter.HasStr);
  }
  // The defaults of the settings start from the home preset.
  EXPECT_TRUE(FiltersEqual(AppSettings{}.Filter, PresetHome, true));
}

// ---------------------------------------------------------------- ApplyFilter

class ApplyFilterTest : public ::testing::Test {
 protected:
  AppSettings settings;
  FilterPatterns patterns;
  KeyRecord key;
  fs::path ignored = fs::path("/K") / "Ignored";

  void SetUp() override {
    settings.UseFilter = true;
    settings.Filter = EmptyFilter;
    key.ParseOk = true;
    key.IsKeyFile = true;
    key.State = KeyState::Working;
    key.LicenceType = LicenceType::Commercial;
    key.LicenceCount = 1;
    key.IsHomeProduct = false;
    key.Path = fs::path("/K") / "sub" / "a.key";
    key.NewFileName = "KAV7_1_Commercial.key";
  }

  void UseFilter(const KeyFilter& filter) {
    settings.Filter = filter;
    patterns.CompileFilterPatterns(filter.Str);
  }
  bool Ignored() { return ApplyFilter(settings, patterns, key, ignored); }
};

TEST_F(ApplyFilterTest, NothingIsIgnoredWhileTheFilterIsOff) {
  KeyFilter everything;
  everything.ByProductCorp = true;
  everything.ByState = 31;
  everything.ByLicType = 31;
  everything.ByLicCount = 1000;
  everything.InDirIgnored = true;
  everything.HasStr = true;
  everything.Str = "*";
  UseFilter(everything);
  key.Path = ignored / "a.key";
  settings.UseFilter = false;
  EXPECT_FALSE(Ignored());
  settings.UseFilter = true;
  EXPECT_TRUE(Ignored());
}

TEST_F(ApplyFilterTest, NumericCriteria) {
  struct Case {
    const char* what;
    std::function<void(KeyFilter&, KeyRecord&)> setup;
    bool ignored;
  };
  const Case cases[] = {
      {"no criterion", [](KeyFilter&, KeyRecord&) {}, false},
      {"blacklisted bit, blacklisted key",
       [](KeyFilter& f, KeyRecord& k) { f.ByState = 4, k.State = KeyState::Blacklisted; }, true},
      {"blacklisted bit, expired key",
       [](KeyFilter& f, KeyRecord& k) { f.ByState = 4, k.State = KeyState::Expired; }, false},
      {"expired bit, expired key",
       [](KeyFilter& f, KeyRecord& k) { f.ByState = 8, k.State = KeyState::Expired; }, true},
      {"expired bit, blacklisted key",
       [](KeyFilter& f, KeyRecord& k) { f.ByState = 8, k.State = KeyState::Blacklisted; }, false},
      {"unknown format bit",
       [](KeyFilter& f, KeyRecord& k) { f.ByState = 16, k.State = KeyState::UnknownFormat; }, true},
      {"all state bits, not a key",
       [](KeyFilter& f, KeyRecord& k) { f.ByState = -1, k.State = KeyState::NotAKey; }, false},
      {"state out of range",
       [](KeyFilter& f, KeyRecord& k) { f.ByState = -1, k.State = static_cast<KeyState>(6); }, false},
      {"negative mask never matches",
       [](KeyFilter& f, KeyRecord& k) { f.ByLicType = -2, k.LicenceType = LicenceType::Beta; }, false},
      {"trial bit, trial key",
       [](KeyFilter& f, KeyRecord& k) { f.ByLicType = 4, k.LicenceType = LicenceType::Trial; }, true},
      {"trial bit, oem key",
       [](KeyFilter& f, KeyRecord& k) { f.ByLicType = 4, k.LicenceType = LicenceType::Oem; }, false},
      {"oem bit, oem key",
       [](KeyFilter& f, KeyRecord& k) { f.ByLicType = 16, k.LicenceType = LicenceType::Oem; }, true},
      {"no licence type",
       [](KeyFilter& f, KeyRecord& k) { f.ByLicType = 31, k.LicenceType = LicenceType::None; }, false},
      {"count 2, one licence", [](KeyFilter& f, KeyRecord& k) { f.ByLicCount = 2, k.LicenceCount = 1; },
       true},
      {"count 2, two licences", [](KeyFilter& f, KeyRecord& k) { f.ByLicCount = 2, k.LicenceCount = 2; },
       false},
      {"count 10, ten licences", [](KeyFilter& f, KeyRecord& k) { f.ByLicCount = 10, k.LicenceCount = 10; },
       false},
      {"count 10, negative count", [](KeyFilter& f, KeyRecord& k) { f.ByLicCount = 10, k.LicenceCount = -5; },
       true},
      {"corporate, product in no table", [](KeyFilter& f, KeyRecord&) { f.ByProductCorp = true; }, true},
      {"home, product in no table", [](KeyFilter& f, KeyRecord&) { f.ByProductHome = true; }, false},
      {"home, home product",
       [](KeyFilter& f, KeyRecord& k) { f.ByProductHome = true, k.IsHomeProduct = true; }, true},
      {"corporate, home product",
       [](KeyFilter& f, KeyRecord& k) { f.ByProductCorp = -1, k.IsHomeProduct = true; }, false},
  };
  for (const Case& c : cases) {
    SetUp();
    KeyFilter filter = EmptyFilter;
    c.setup(filter, key);
    UseFilter(filter);
    EXPECT_EQ(Ignored(), c.ignored) << c.what;
  }
}

TEST_F(ApplyFilterTest, AKeyThatFailedToParse) {
  key = KeyRecord{};
  key.Path = fs::path("/K") / "broken.key";
  struct Case {
    const char* what;
    KeyFilter filter;
    bool ignored;
  };
  KeyFilter corp, count, any, some;
  corp.ByProductCorp = true;
  count.ByLicCount = 2;  // 0 licences are fewer than 2
  any.HasStr = -1, any.Str = "*";
  some.HasStr = -1, some.Str = "?*";
  const Case cases[] = {
      {"product criterion", corp, false},
      {"licence count", count, true},
      {"pattern accepting the empty name", any, true},
      {"pattern needing a character", some, false},
  };
  for (const Case& c : cases) {
    UseFilter(c.filter);
    EXPECT_EQ(Ignored(), c.ignored) << c.what;
  }
}

TEST_F(ApplyFilterTest, SubFolderIgnored) {
  KeyFilter filter;
  filter.InDirIgnored = true;
  UseFilter(filter);
  struct Case {
    fs::path path;
    bool ignored;
  };
  const Case cases[] = {
      {fs::path("/K") / "Ignored" / "a.key", true},
      {fs::path("/K") / "ignored" / "sub" / "b.key", true},
      {fs::path("/K") / "IGNORED" / "c.key", true},
      {fs::path("/K") / "Ignored2" / "c.key", false},
      {fs::path("/K") / "a.key", false},
      {fs::path("/Other") / "Ignored" / "a.key", false},
  };
  for (const Case& c : cases) {
    key.Path = c.path;
    EXPECT_EQ(Ignored(), c.ignored) << c.path;
  }
  // A folder given with its trailing separator works the same.
  ignored = fs::path("/K") / "Ignored" / "";
  key.Path = fs::path("/K") / "Ignored" / "a.key";
  EXPECT_TRUE(Ignored());
  // No key folder: the criterion has nothing to compare with.
  ignored.clear();
  EXPECT_FALSE(Ignored());
}

TEST_F(ApplyFilterTest, PatternsDecideOnlyWhenNothingElseDid) {
  KeyFilter filter = PresetHome;
  UseFilter(filter);
  struct Case {
    const char* name;
    bool ignored;
  };
  const Case cases[] = {
      {"KAV7_0001-123456_2009-01-01.key", false},
      {"x_kis8!_trial.key", false},
      {"KAV5_0001-123456.key", true},
      {"KAV6.key", true},  // no "_" or "!" after the short name
      {"", true},
  };
  for (const Case& c : cases) {
    key.NewFileName = c.name;
    EXPECT_EQ(Ignored(), c.ignored) << c.name;
  }
  // A key already ignored by its state stays ignored whatever its name.
  key.NewFileName = "KAV7_x.key";
  key.State = KeyState::Expired;
  EXPECT_TRUE(Ignored());
}

// ---------------------------------------------------------------- patterns

TEST(FilterPatternsTest, CompiledList) {
  FilterPatterns p;
  EXPECT_FALSE(p.FilterPatternsReady());
  EXPECT_FALSE(p.MatchFilterPatterns("anything"));

  p.CompileFilterPatterns("  kav#wks[_!]   NFR_*  ");
  EXPECT_TRUE(p.FilterPatternsReady());
  EXPECT_EQ(p.Patterns(), (std::vector<std::u32string>{U"*KAV#WKS[_!]*", U"NFR_*"}));

  p.CompileFilterPatterns("    ");
  EXPECT_FALSE(p.FilterPatternsReady());
  EXPECT_TRUE(p.Patterns().empty());
  EXPECT_FALSE(p.MatchFilterPatterns(""));

  // Only Cyrillic В and Т become their Latin twins; Е and А stay Cyrillic.
  p.CompileFilterPatterns("вета");
  EXPECT_EQ(p.Patterns(), (std::vector<std::u32string>{U"*B\u0415T\u0410*"}));
}

TEST(FilterPatternsTest, Matching) {
  struct Case {
    const char* patterns;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"KAV#WKS", "KAV6WKS_1.key", true},
      {"KAV#WKS", "KAVXWKS_1.key", false},
      {"BETA", "ВETA_KAV7_1.key", true},    // the prefix begins with a Cyrillic В
      {"trial", "ТRIAL_KIS8_1.key", true},  // and this one with a Cyrillic Т
      {"ВETA", "BETA_1.key", true},
      {"NFR_*", "NFR_KAV7.key", true},
      {"NFR_*", "KAV7_NFR_1.key", false},
      {"NFR_", "KAV7_NFR_1.key", true},
      {"nfr_*", "  NFR_KAV7.key  ", true},  // blanks at the ends of the name do not count
      {"*.KEY", "a.key ", true},
      {"KAV[678][_!] KIS[678][_!]", "KIS7!x", true},
      {"KAV[678][_!] KIS[678][_!]", "kav8_x", true},
      {"KAV[678][_!] KIS[678][_!]", "KAV5_x", false},
      {"*!_*=* NFR_*", "KAV7!_1=2.key", true},
      {"*!_*=* NFR_*", "KAV7=1!_2.key", false},
      {"ключ", "КЛЮЧ_Ё.key", true},
  };
  for (const Case& c : cases) {
    FilterPatterns p;
    p.CompileFilterPatterns(c.patterns);
    EXPECT_EQ(p.MatchFilterPatterns(c.name), c.match) << c.patterns << " ~ " << c.name;
  }
}

// ---------------------------------------------------------------- FiltersEqual

TEST(FiltersEqualTest, TextComparedWithoutCaseOnlyWhenAsked) {
  KeyFilter a = PresetHome;
  KeyFilter lower = a;
  lower.Str = "kav[678][_!] kis[678][_!]";
  KeyFilter other = a;
  other.Str = "KAV[5][_!]";
  struct Case {
    const char* what;
    KeyFilter b;
    bool withText;
    bool withoutText;
  };
  KeyFilter state = a;
  state.ByState = 12;
  KeyFilter count = a;
  count.ByLicCount = 2;
  KeyFilter dir = a;
  dir.InDirIgnored = true;
  KeyFilter flagOne = a;
  flagOne.HasNotStr = 1;  // also "on"
  KeyFilter has = a;
  has.HasStr = true;
  has.HasNotStr = false;
  const Case cases[] = {
      {"same", a, true, true},
      {"case of the text", lower, true, true},
      {"letters of the text", other, false, true},
      {"state mask", state, false, false},
      {"licence count", count, false, false},
      {"sub-folder flag", dir, false, false},
      {"flag held as 1", flagOne, true, true},
      {"string flags swapped", has, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FiltersEqual(a, c.b, true), c.withText) << c.what;
    EXPECT_EQ(FiltersEqual(a, c.b, false), c.withoutText) << c.what;
  }
  EXPECT_FALSE(FiltersEqual(PresetHome, PresetMagazine, false));
  EXPECT_TRUE(FiltersEqual(PresetHome, PresetWKS, false));
}

}  // namespace
}  // namespace vostrel
