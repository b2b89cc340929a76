/*
 * Loads tables that map product IDs and product names to short names, and short names to folder
 * names, then checks what the lookups return. One fixture uses the tables built into the program,
 * where exact counts and positions are pinned. The other feeds small hand-written texts to the
 * loaders to show which lines they skip, reject, sort or normalise. IdentifyProduct joins the ID
 * and name tables under two settings and leaves details behind that are read back through
 * ProductNames, so the order of calls matters. The last tests read the carried resources as raw
 * bytes, to check their encoding, line ends and the wording of the read-me.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "products/ProductNames.h"
#include "shared/Resources.h"
#include "shared/Text.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

// Copies a resource byte for byte. The length comes from the span and not from a terminating NUL,
// so nothing is cut short and no decoding takes place; a caller that compares with UTF-8 literals
// has to convert first.
std::string ResourceBytes(std::string_view name) {
  std::span<const unsigned char> r = Resource(name);
  return {reinterpret_cast<const char*>(r.data()), r.size()};
}

// Lines joined by CR LF and encoded as the resources are.
std::string Table(const std::vector<std::string>& lines) { return Utf8ToCp1251(Join(lines, CRLF) + "\r\n"); }

// Every test gets a fresh program with the carried tables loaded, so settings changed and
// identifications made in one test do not reach the next.
class CarriedTables : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on to index tables that
  // did not load.
  void SetUp() override { ASSERT_TRUE(t->Products.LoadProductTables()); }
  ProductNames& products() { return t->Products; }
  test::TestProgram t;
};

TEST_F(CarriedTables, LoadWithoutMessageAndWithAllTheirRows) {
  EXPECT_TRUE(t.Ui.Messages.empty());
  // These totals, and the fixed positions used further down, describe the carried resources
  // exactly: a row added or removed there has to be followed here.
  EXPECT_EQ(products().KnownIdsCount(), 114);
  EXPECT_EQ(products().KnownNamesCount(), 91);
  EXPECT_EQ(products().OftenNamesCount(), 21);

  const auto& ids = products().KnownIds();
  // FindKnownId depends on this order. An Id is major * 10000 + minor, so 0052-0017 becomes 520017
  // and sorts before 1303-0973, which becomes 13030973.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(), [](auto& a, auto& b) { return a.Id < b.Id; }));
  EXPECT_EQ(ids.front().Id, 520017);
  EXPECT_EQ(ids.front().ShortName, "KAV-LWKS");
  EXPECT_EQ(ids.back().Id, 13030973);
  EXPECT_EQ(ids.back().ShortName, "KAV-SmartSoft");

  std::set<std::int32_t> prefer;
  int home = 0;
  for (const KnownIdEntry& e : ids) {
    if (e.PreferName) prefer.insert(e.Id);
    home += e.Home;
  }
  // Comparing the whole set catches a flag on the wrong row as well as a wrong number of flags.
  // For these IDs the product's name is tried before the ID's own short name.
  EXPECT_EQ(prefer, (std::set<std::int32_t>{1050007, 10240011, 10240048, 10950122, 11050011, 11840011,
                                            12220011, 12290850, 12300851}));
  EXPECT_EQ(home, 32);

  // File order is match order; patterns are kept upper-cased, Cyrillic too.
  const auto& names = products().KnownNames();
  EXPECT_EQ(names.front().Pattern, "KASPERSKY ANTI-SPAM*LINUX*");
  EXPECT_EQ(names.back().Pattern, "*LINUX*");
  EXPECT_EQ(names.back().ShortName, "KAV-L");
  // A row inserted above this one shifts the index, and, because the first match wins, may also
  // change which row a name reaches.
  EXPECT_EQ(names[21].Pattern, "АНТИВИРУС КАСПЕРСКОГО PERSONAL PRO*");
  EXPECT_EQ(names[21].ShortName, "KAV5Pro");
  EXPECT_TRUE(names[21].Home);
  EXPECT_EQ(names[59].ShortName, "mWorld");
  EXPECT_EQ(names[48].Pattern, "* KL DE *");
}

// Looks up each row by its own Id, then tries the numbers one below and one above it.
TEST_F(CarriedTables, FindKnownIdFindsEveryRowAndNothingInBetween) {
  std::set<std::int32_t> all;
  for (const KnownIdEntry& e : products().KnownIds()) all.insert(e.Id);
  for (const KnownIdEntry& e : products().KnownIds()) {
    auto found = products().FindKnownId(e.Id);
    ASSERT_TRUE(found) << e.Id;
    EXPECT_EQ(found->ShortName, e.ShortName);
    EXPECT_EQ(found->Home, e.Home);
    // A neighbouring number can be a row of its own, so the expected answer comes from the set of
    // all IDs and is not simply "not found".
    for (std::int32_t near : {e.Id - 1, e.Id + 1})
      EXPECT_EQ(products().FindKnownId(near).has_value(), all.count(near) == 1) << near;
  }
  // 520016 and 13030974 lie just outside the first and last rows, and 12290851 just after an
  // existing one; zero and a negative number must find nothing either.
  for (std::int32_t missing : {0, -1, 520016, 12290851, 13030974, 99999999})
    EXPECT_FALSE(products().FindKnownId(missing)) << missing;
}

// The whole short name has to match: neither KIS, a beginning of KIS7, nor KIS77, which is longer,
// finds its folder. A miss gives an empty string, not an error.
TEST_F(CarriedTables, FindOftenNameIgnoresLetterCase) {
  struct Case {
    std::string shortName, folder;
  } cases[] = {
      {"kis7", "Kaspersky Internet Security 7"},
      {"KaV5pRo", "Kaspersky Anti-Virus 5 Pro"},
      {"KAV6RU", "Kaspersky Anti-Virus 6"},
      {"kav5fs", "Kaspersky Anti-Virus for WKS&FS"},
      {"kah", "Kaspersky Аnti-Hacker"},  // with the Cyrillic А
      {"AVS", "AOL Active Virus Shield"},
      {"KAV5+KAH", ""},
      {"KIS", ""},
      {"KIS77", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(products().FindOftenName(c.shortName), c.folder) << c.shortName;
  // Looking up each row by its own short name shows that no row is hidden behind another with the
  // same name and a different folder.
  for (const OftenNameEntry& e : products().OftenNames())
    EXPECT_EQ(products().FindOftenName(e.ShortName), e.FolderName);
}

// An ID whose row does not prefer the name decides alone. One that prefers it, such as 1229 and
// 850 (Id 12290850), gives way to a matching name and serves only when none matches. With
// UseAltNames and UANNoID both on, the short name comes from the name or stays empty.
TEST_F(CarriedTables, IdentifyProductWeighsIdAgainstName) {
  struct Case {
    std::int32_t major, minor;
    std::string name;
    bool altNames, nameOnly;
    std::string shortName;
    bool home, byName;
    std::string byIdName;
    bool prefers;
  } cases[] = {
      // KAV7's ID lets the name decide first; without a matching name the ID serves.
      {1229, 850, "Kaspersky Anti-Virus 2009", false, false, "KAV8", true, true, "KAV7", true},
      {1229, 850, "Antivirus of Nowhere", false, false, "KAV7", true, false, "KAV7", true},
      // KAV6's ID decides; the name is not consulted.
      {1169, 515, "Kaspersky Internet Security 7.0", false, false, "KAV6", true, false, "KAV6", false},
      // Unknown IDs go by name, and the first matching row wins.
      {9999, 1, "Kaspersky Anti-Virus 6.0 for Windows Workstations", false, false, "KAV6", true, true, "",
       false},
      {9999, 1, "Antivirus of Nowhere", false, false, "", false, false, "", false},
      {9999, 1, "Kaspersky Internet Security 7.0 Home Edition", false, false, "KIS7", true, true, "", false},
      {9999, 1, "KASPERSKY INTERNET SECURITY 7.0 home edition", false, false, "KIS7", true, true, "", false},
      {9999, 1, "Kaspersky Home Edition Anti-Virus 7.0", false, false, "KAV7", true, true, "", false},
      {9999, 1, "  Kaspersky   Anti-Virus  7.0 ", false, false, "KAV7", true, true, "", false},
      {9999, 1, "kaspersky anti-virus 8.0 ch chinese edition", false, false, "KAV8CH", true, true, "", false},
      {9999, 1, "антивирус касперского personal pro", false, false, "KAV5Pro", true, true, "", false},
      {9999, 1, "Kaspersky Anti-Spam for Linux", false, false, "KAS-L", false, true, "", false},
      {9999, 1, "Some Mail Filter for Linux", false, false, "KAV-L", false, true, "", false},
      {9999, 1, "Kaspersky Anti-Virus for GFI MailSecurity", false, false, "KAV-GFI", false, true, "", false},
      {9999, 1, "Kaspersky Anti-Virus for GFIMail", false, false, "", false, false, "", false},
      // Identify by name only: the ID's short name never serves, its home flag does.
      {1169, 515, "Antivirus of Nowhere", true, true, "", true, false, "KAV6", false},
      {1169, 515, "Kaspersky Internet Security 7.0", true, true, "KIS7", true, true, "KAV6", false},
      {52, 17, "Kaspersky Anti-Virus 5.0", true, true, "KAV5", true, true, "KAV-LWKS", false},
      // The alternative names mode alone changes no result.
      {1169, 515, "Kaspersky Internet Security 7.0", true, false, "KAV6", true, false, "KAV6", false},
      {1230, 851, "Antivirus of Nowhere", true, false, "KIS7", true, false, "KIS7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are assigned for every row, because the program is shared by the whole loop
    // and a value left from the row before would change the result.
    t->Settings.UseAltNames = c.altNames;
    t->Settings.UANNoID = c.nameOnly;
    ProductIdentity id = products().IdentifyProduct(c.major, c.minor, c.name);
    EXPECT_EQ(id.ShortName, c.shortName);
    EXPECT_EQ(id.IsHomeProduct, c.home);
    EXPECT_EQ(id.IdentifiedByName, c.byName);
    // These two describe the ID of the identification just made, whichever side decided. In the
    // name-only case for 1169 and 515 the result's short name is empty, yet this still gives KAV6.
    EXPECT_EQ(products().ShortNameById(), c.byIdName);
    EXPECT_EQ(products().IdPrefersName(), c.prefers);
  }
}

// ShortNameByName is state kept between calls, so its value is current only after an
// identification made with UseAltNames on.
TEST_F(CarriedTables, ShortNameByNameIsComputedOnlyInTheAlternativeNamesMode) {
  t->Settings.UseAltNames = true;
  products().IdentifyProduct(1169, 515, "Kaspersky Internet Security 7.0");
  EXPECT_EQ(products().ShortNameByName(), "KIS7");
  // A name that matches nothing clears the earlier KIS7 instead of leaving it in place.
  products().IdentifyProduct(1169, 515, "Antivirus of Nowhere");
  EXPECT_EQ(products().ShortNameByName(), "");

  products().IdentifyProduct(1169, 515, "Kaspersky Internet Security 7.0");
  t->Settings.UseAltNames = false;
  // With the mode off the name still takes part in the decision, but the stored value is not
  // touched: the ID side moves on to KAV7 while the name side keeps KIS7.
  products().IdentifyProduct(1229, 850, "Kaspersky Anti-Virus 2009");
  EXPECT_EQ(products().ShortNameById(), "KAV7");
  EXPECT_EQ(products().ShortNameByName(), "KIS7");  // left from the last identification in that mode
}

// Loads nothing beforehand: each test supplies its own table text, so the results do not depend on
// the carried rows.
class TableLoading : public ::testing::Test {
 protected:
  ProductNames& products() { return t->Products; }
  test::TestProgram t;
};

// Of the lines below four become rows. A run of TABs counts as one separator and TABs at the end
// are dropped, but the columns must then number exactly four. Only "+" sets a flag, so the "x" in
// the last line reads as false.
TEST_F(TableLoading, KnownIdsSkipBadLinesKeepTheFirstRowOfAnIdAndSortById) {
  ASSERT_TRUE(products().LoadKnownIdsFrom(Table({
      "// ID\tShort\tPrefer\tHome",
      "1230-0851\tKIS7\t+\t+",
      "",
      "0052-0017\t\t\tKAV-LWKS\t-\t+\t\t",  // several TABs, TABs at the end
      "1230-0851\tSECOND\t-\t-",            // the same ID again: ignored
      "// 0001-0001\tCOMMENTED\t-\t-",
      "0001-0002\tAB\t+\t+",
      "1165-0496\tKIS6\t-",            // three columns
      "1165-0496\tKIS6\t-\t+\textra",  // five columns
      "12290850\tNODASH\t-\t-",        // no "-": Id 0, skipped
      "0000-0000\tZERO\t-\t-",         // Id below 1, skipped
      "1169-0515\tKAV6\tx\t+",
  })));
  const auto& ids = products().KnownIds();
  // Fatal on purpose: the loop below runs over the loaded rows and indexes an array of four.
  ASSERT_EQ(products().KnownIdsCount(), 4);
  struct Row {
    std::int32_t id;
    std::string name;
    bool prefer, home;
  } expected[] = {
      {10002, "AB", true, true},
      {520017, "KAV-LWKS", false, true},
      {11690515, "KAV6", false, true},
      {12300851, "KIS7", true, true},
  };
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i].Id, expected[i].id) << i;
    EXPECT_EQ(ids[i].ShortName, expected[i].name) << i;
    EXPECT_EQ(ids[i].PreferName, expected[i].prefer) << i;
    EXPECT_EQ(ids[i].Home, expected[i].home) << i;
  }
}

// A line with a dash whose parts are not two usable numbers fails the whole load, unlike a line
// with no dash, which is only skipped. The last bad example has digits only, but its major number
// is too large for 32 bits.
TEST_F(TableLoading, KnownIdsFailOnAnIdThatIsNoNumberAndOnAnEmptyText) {
  for (std::string bad : {"12x9-0850\tKAV7\t+\t+", "1229-08y0\tKAV7\t+\t+", "-0850\tKAV7\t+\t+",
                          "1229-\tKAV7\t+\t+", "1229-0850-1\tKAV7\t+\t+", "9999999999-1\tBIG\t-\t-"}) {
    // Fills the table first, so that the count of 0 afterwards proves the failed load emptied it.
    ASSERT_TRUE(products().LoadKnownIdsFrom(Table({"0052-0017\tKAV-LWKS\t-\t-"})));
    // The sound row stands before the bad one, so rows already read must be dropped too.
    EXPECT_FALSE(products().LoadKnownIdsFrom(Table({"0052-0017\tKAV-LWKS\t-\t-", bad}))) << bad;
    EXPECT_EQ(products().KnownIdsCount(), 0) << bad;
  }
  EXPECT_FALSE(products().LoadKnownIdsFrom(""));
  // Only skipped lines are no failure: the table is just empty.
  EXPECT_TRUE(products().LoadKnownIdsFrom(Table({"// nothing here"})));
  EXPECT_EQ(products().KnownIdsCount(), 0);
  EXPECT_FALSE(products().FindKnownId(0));
}

// Small tables exercise the edges of the search: a single row, odd and even sizes, and the first
// and last positions.
TEST_F(TableLoading, FindKnownIdSearchesTablesOfEverySmallSize) {
  for (int size = 1; size <= 9; ++size) {
    std::vector<std::string> lines;
    for (int i = 0; i < size; ++i)
      lines.push_back("0100-" + std::to_string(10 + 10 * i) + "\tP" + std::to_string(i) + "\t-\t-");
    std::reverse(lines.begin(), lines.end());  // the loader sorts
    ASSERT_TRUE(products().LoadKnownIdsFrom(Table(lines)));
    ASSERT_EQ(products().KnownIdsCount(), size);
    for (int i = 0; i < size; ++i) {
      // "0100-10" gives 100 * 10000 + 10 = 1000010, and the rows lie 10 apart. Going 5 either way
      // therefore lands in a gap, before the first row or after the last: with three rows, from
      // 1000005 to 1000035.
      std::int32_t id = 1000010 + 10 * i;
      auto found = products().FindKnownId(id);
      ASSERT_TRUE(found) << size << " " << id;
      EXPECT_EQ(found->ShortName, "P" + std::to_string(i));
      EXPECT_FALSE(products().FindKnownId(id - 5)) << size << " " << id - 5;
      EXPECT_FALSE(products().FindKnownId(id + 5)) << size << " " << id + 5;
    }
  }
}

// Rows are tried from the top and the first fitting pattern wins, so a specific pattern must stand
// above a general one. Names are put in the same form as the patterns before matching, which is
// why "ab" finds the row AB.
TEST_F(TableLoading, KnownNamesAreSqueezedUpperCasedAndKeptInFileOrder) {
  ASSERT_TRUE(products().LoadKnownNamesFrom(Table({
      "   // leading blanks of the whole text go first",
      "Kaspersky  Anti-Virus   9*\tKAV9\t+",  // runs of blanks become one
      "", "антивирус касперского 9*\tKAV9RU\t+", "*Anti-Virus*\tANY\t-\t\t",
      "Kaspersky Anti-Virus 9 Beta*\tNEVER\t-",  // shadowed by the row above
      "// *\tCOMMENT\t-", "*\tTWO\t",
      "A\tB\t+",   // five characters: skipped
      "AB\tC\t-",  // six: a row
  })));
  // The shadowed row is counted, since the loader does not look for patterns that can never be
  // reached.
  ASSERT_EQ(products().KnownNamesCount(), 5);
  EXPECT_EQ(products().KnownNames()[0].Pattern, "KASPERSKY ANTI-VIRUS 9*");
  EXPECT_EQ(products().KnownNames()[1].Pattern, "АНТИВИРУС КАСПЕРСКОГО 9*");

  struct Case {
    std::string name, shortName;
    bool home;
  } cases[] = {
      {"Kaspersky Anti-Virus 9.0", "KAV9", true},
      {"Kaspersky Anti-Virus 9 Beta 2", "KAV9", true},
      {"Антивирус Касперского 9.0", "KAV9RU", true},
      {"Other Anti-Virus", "ANY", false},
      {"ab", "C", false},
      // Longer than any real name: matched anew each time, not remembered.
      {"Kaspersky Anti-Virus 9 " + std::string(20000, 'x'), "KAV9", true},
  };
  // The second round answers short names from what the first remembered.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      auto m = products().MatchKnownName(c.name);
      ASSERT_TRUE(m) << c.name.substr(0, 40);
      EXPECT_EQ(m->ShortName, c.shortName) << c.name.substr(0, 40);
      EXPECT_EQ(m->Home, c.home) << c.name.substr(0, 40);
    }
  }
  EXPECT_FALSE(products().MatchKnownName("Other Anti-Spam " + std::string(20000, 'x')));
  // Either of the two "*" lines, the commented one and the one with two columns, would match this
  // name if it had been taken as a row.
  EXPECT_FALSE(products().MatchKnownName("Anti-Spam"));
  // Would find B if the five-character line had been loaded.
  EXPECT_FALSE(products().MatchKnownName("A"));
  EXPECT_FALSE(products().LoadKnownNamesFrom("   "));  // nothing left after squeezing
  // The failed load has also removed the five rows that were there before.
  EXPECT_EQ(products().KnownNamesCount(), 0);
}

// Unlike known IDs, a repeated short name keeps both rows: the five are AB, AVS, KAV5 twice and
// KIS7. The line with KAV4 alone has no folder column and is dropped.
TEST_F(TableLoading, OftenNamesAreUpperCasedSortedAndSqueezed) {
  ASSERT_TRUE(products().LoadOftenNamesFrom(Table({
      "kis7\tKaspersky   Internet Security 7\t", "AVS\t\tAOL Active Virus Shield", "Kav5\tFirst folder",
      "KAV5\tSecond folder", "KAV4",
      "AB\tCD",   // five characters: skipped
      "AB\tCDE",  // six: a row
  })));
  const auto& rows = products().OftenNames();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].ShortName, "AB");
  EXPECT_EQ(rows[1].ShortName, "AVS");
  EXPECT_EQ(rows[4].ShortName, "KIS7");
  // Gives CDE and not CD, so the shorter line with the same short name did not get in.
  EXPECT_EQ(products().FindOftenName("ab"), "CDE");
  EXPECT_EQ(products().FindOftenName("Kis7"), "Kaspersky Internet Security 7");
  // Sorting must leave equal short names in file order, or the second folder could be found here.
  EXPECT_EQ(products().FindOftenName("kav5"), "First folder");
  EXPECT_EQ(products().FindOftenName("KAV4"), "");
}

// Damages one table at a time, then all three, and checks that the user is told once.
TEST_F(TableLoading, ADamagedTableEndsTheProgramWithOneMessage) {
  const std::string ids = Table({"1229-0850\tKAV7\t+\t+"});
  const std::string names = Table({"Kaspersky Anti-Virus 7.0*\tKAV7\t+"});
  const std::string often = Table({"KAV7\tKaspersky Anti-Virus 7"});
  struct Case {
    std::string ids, names, often;
  } cases[] = {
      {"12x9-0850\tKAV7\t+\t+\r\n", names, often},
      {ids, "", often},
      {ids, names, ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // A new program for each case, so messages and rows from the case before are not counted.
    test::TestProgram p;
    // The source returns views, not copies. They stay valid because every branch names a string of
    // the case, which outlives the program made in this round; a branch giving a temporary string
    // would leave a dangling view.
    p->Products.SetTableSource([&](std::string_view name) -> std::string_view {
      return name == "KNOWNIDS" ? c.ids : name == "KNOWNNAMES" ? c.names : c.often;
    });
    EXPECT_FALSE(p->Products.LoadProductTables());
    // Also holds for the last case, where three tables fail: the message is shown after all the
    // attempts and not once per table.
    ASSERT_EQ(p.Ui.Messages.size(), 1u);
    const Message& m = p.Ui.Messages[0];
    EXPECT_EQ(m.Icon, MessageIcon::Error);
    EXPECT_EQ(m.Buttons, MessageButtons::Ok);
    EXPECT_EQ(m.Title, "Vostrel");
    EXPECT_EQ(m.Text(),
              "Не могу загрузить список сокращенных названий продуктов.\r\n"
              "Исполняемый файл программы поврежден.\r\n"
              "Программа будет закрыта.");
    // Every table was attempted: the sound ones are loaded.
    EXPECT_EQ(p->Products.KnownIdsCount(), c.ids == ids ? 1 : 0);
    EXPECT_EQ(p->Products.KnownNamesCount(), c.names == names ? 1 : 0);
    EXPECT_EQ(p->Products.OftenNamesCount(), c.often == often ? 1 : 0);
  }
}

// The carried texts: CR LF only, ending in CR LF, and nothing Windows-1251
// cannot show.
TEST(CarriedTexts, AreWindows1251WithCrLfLines) {
  for (const char* name : {"KNOWNIDS", "KNOWNNAMES", "OFTENNAMES", "README"}) {
    SCOPED_TRACE(name);
    std::string bytes = ResourceBytes(name);
    // Must stop the test on a shorter text, since size() - 2 would wrap around to a huge position.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Where plain char is signed, Cyrillic bytes are negative and would fail the range check
      // below.
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == '\r') {
        // Reading one past a final CR is allowed: a std::string gives a NUL there, which simply
        // fails the comparison.
        EXPECT_EQ(bytes[i + 1], '\n') << i;
      } else if (b == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << i;
      } else {
        // Besides line ends only TAB is accepted among the control characters. 0x7F is the DEL
        // control and 0x98 has no character assigned in Windows-1251.
        EXPECT_TRUE(b == '\t' || (b >= 0x20 && b != 0x7F && b != 0x98)) << "byte " << int(b) << " at " << i;
      }
    }
  }
}

TEST(CarriedTexts, ReadMeExplainsTheNames) {
  std::string bytes = ResourceBytes("README");
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 44);
  // The literals below are UTF-8, so the text is converted before it is compared. Splitting at LF
  // leaves the CR on each line, which is why the expected lines and the pattern end in one.
  std::string text = Cp1251ToUtf8(bytes);
  std::vector<std::string> lines = Split(text, '\n');
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "В папках находятся ключи для антивирусных продуктов\r");
  EXPECT_EQ(lines[1], "Лаборатории Касперского.\r");
  for (const std::string& line : lines) EXPECT_FALSE(StartsWith(line, " ")) << line;  // indented with TABs

  // The example: a trial KIS7 key with expiry, validity, ten licences and
  // an eight-digit serial, its first letter the Cyrillic Т.
  std::regex example("\tТRIAL_KIS7_\\d{4}-\\d\\d-\\d\\d=\\d+_x10_[0-9A-F]{8}\\.key\r");
  // The pattern has to cover a whole line, from its TAB to its CR, so a line with the example
  // inside other text would not count.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return std::regex_match(l, example); }),
            1);
  // The search compares bytes, so a look-alike letter from the other alphabet in a prefix would
  // not be found.
  for (const char* prefix : {"ВETA", "ТRIAL", "NFR", "OEM"})
    EXPECT_NE(text.find(prefix), std::string::npos) << prefix;
}

}  // namespace
}  // namespace vostrel
