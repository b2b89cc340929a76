#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/Text.h"
#include "shared/TextList.h"

namespace vostrel {
namespace {

// Where the list keeps its texts: all in memory, all on disk, or the first
// few bytes' worth in memory and the rest on disk.
struct Storage {
  const char* name;
  std::size_t budget;
};
constexpr Storage kStorages[] = {{"in memory", SIZE_MAX}, {"on disk", 0}, {"both", 10}};

clsTXTList_MD5 ListOf(const std::vector<std::string>& texts, bool originalCase,
                      std::size_t budget = SIZE_MAX) {
  clsTXTList_MD5 list;
  list.MemoryBudget = budget;
  list.OriginalCase = originalCase;
  for (const std::string& t : texts) list.Add(t);
  return list;
}

// What the list answered before it could keep texts on disk: the texts
// sorted as strings and joined by CR LF.
std::string SortedAndJoined(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return Join(texts, "\r\n");
}

TEST(TextList, KeepsCaseOnlyWhenAskedAndSortsByCodeUnits) {
  for (const Storage& s : kStorages) {
    SCOPED_TRACE(s.name);
    clsTXTList_MD5 kept = ListOf({"b", "A", "a"}, true, s.budget);
    EXPECT_EQ(kept.ListToTXT(), "A\r\na\r\nb");
    EXPECT_TRUE(kept.Exists("B"));

    clsTXTList_MD5 lowered = ListOf({"b", "A", "a"}, false, s.budget);
    EXPECT_EQ(lowered.Count(), 3);  // Add does not look for an equal text
    EXPECT_EQ(lowered.ListToTXT(), "a\r\na\r\nb");
  }
}

TEST(TextList, ListToTXTOfEmptyAndSingleList) {
  clsTXTList_MD5 list;
  EXPECT_EQ(list.ListToTXT(), "");
  list.Add("Kaspersky Anti-Virus");
  EXPECT_EQ(list.ListToTXT(), "kaspersky anti-virus");
}

TEST(TextList, SortedOrderStaysAndFurtherTextsAppend) {
  for (const Storage& s : kStorages) {
    SCOPED_TRACE(s.name);
    clsTXTList_MD5 list = ListOf({"delta", "alpha", "charlie", "bravo"}, false, s.budget);
    EXPECT_EQ(list.ListToTXT(), "alpha\r\nbravo\r\ncharlie\r\ndelta");
    list.Add("aaa");
    EXPECT_EQ(list.ListToTXT(), "aaa\r\nalpha\r\nbravo\r\ncharlie\r\ndelta");
    // The presence test still finds every text after the texts moved.
    for (const char* text : {"AAA", "Alpha", "bravo", "CHARLIE", "delta"})
      EXPECT_TRUE(list.Exists(text)) << text;
    EXPECT_FALSE(list.Exists("echo"));
  }
}

TEST(TextList, CodeUnitOrderPutsDigitsBeforeLatinBeforeCyrillic) {
  clsTXTList_MD5 list = ListOf({"Яблоко", "apple", "10", "2", "Zed", "ёж", "ель"}, true);
  EXPECT_EQ(list.ListToTXT(), "10\r\n2\r\nZed\r\napple\r\nЯблоко\r\nель\r\nёж");
}

TEST(TextList, ExistsIgnoresCaseOfLatinAndCyrillicEitherWay) {
  for (const Storage& s : kStorages) {
    for (bool originalCase : {false, true}) {
      SCOPED_TRACE(std::string(s.name) + (originalCase ? ", original case" : ", lower case"));
      clsTXTList_MD5 list =
          ListOf({"D41D8CD98F00B204E9800998ECF8427E", "Касперский Ёлка"}, originalCase, s.budget);
      EXPECT_TRUE(list.Exists("d41d8cd98f00b204e9800998ecf8427e"));
      EXPECT_TRUE(list.Exists("D41D8cd98F00B204E9800998ECF8427E"));
      EXPECT_TRUE(list.Exists("КАСПЕРСКИЙ ёЛКА"));
      EXPECT_FALSE(list.Exists("d41d8cd98f00b204e9800998ecf8427"));
      EXPECT_FALSE(list.Exists("Касперский Елка"));
      EXPECT_FALSE(list.Exists(""));
    }
  }
}

TEST(TextList, ExistsSeesTextsAddedUnderEitherCaseSetting) {
  clsTXTList_MD5 list;
  list.Add("MiXeD");
  list.OriginalCase = true;
  list.Add("OtHeR");
  EXPECT_TRUE(list.Exists("mixed"));
  EXPECT_TRUE(list.Exists("OTHER"));
  EXPECT_EQ(list.ListToTXT(), "OtHeR\r\nmixed");
}

TEST(TextList, GrowsPastEveryCapacityStepKeepingAllTexts) {
  // 120, 180, 270, 405: crossing each boundary must keep every text.
  clsTXTList_MD5 list;
  const int n = 406;
  for (int i = 0; i < n; ++i) list.Add("K" + std::to_string(100000 + i));
  ASSERT_EQ(list.Count(), n);
  for (int i : {0, 119, 120, 179, 180, 269, 270, 404, 405}) {
    EXPECT_TRUE(list.Exists("k" + std::to_string(100000 + i))) << i;
  }
  const std::string all = list.ListToTXT();
  EXPECT_EQ(all.substr(0, 16), "k100000\r\nk100001");
  EXPECT_EQ(all.substr(all.size() - 7), "k100405");
  EXPECT_EQ(all.size(), static_cast<std::size_t>(n * 7 + (n - 1) * 2));
}

TEST(TextList, ClearEmptiesAndTurnsOriginalCaseOff) {
  for (const Storage& s : kStorages) {
    SCOPED_TRACE(s.name);
    clsTXTList_MD5 list = ListOf({"One", "Two"}, true, s.budget);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.OriginalCase);
    EXPECT_FALSE(list.Exists("one"));
    EXPECT_EQ(list.ListToTXT(), "");
    list.Add("Three");
    list.Add("Four");
    EXPECT_TRUE(list.Exists("THREE"));
    EXPECT_EQ(list.ListToTXT(), "four\r\nthree");
  }
}

TEST(TextList, RowsOfEverySizeGiveTheTextTheyGaveWhenJoinedWhole) {
  // Product rows as keys bring them: long names that share all but their
  // last bytes, a text that begins another, letter case, Cyrillic and the
  // characters of the code page's upper half, separators only.
  const std::string longName(30000, 'N');
  const std::vector<std::string> rows = {
      "1229-850;~KAV7;KAV8;Kaspersky Anti-Virus 2009;+",
      "1229-850;~KAV7;KAV8;kaspersky anti-virus 2009;+",
      "1999-999;;;Антивирус Касперского «Особый» №1;-",
      "1999-999;;;" + longName + "B;+",
      "1999-999;;;" + longName + "A;+",
      "1999-999;;;" + longName + ";+",
      "1999-999;;;" + longName + "Я;+",
      "1999-999;;;" + longName,
      ";;;;",
      "1999-999;;;N;+",
      "0000-000;;;Ё;-",
  };
  for (const Storage& s : kStorages) {
    SCOPED_TRACE(s.name);
    clsTXTList_MD5 list;
    list.MemoryBudget = s.budget;
    list.OriginalCase = true;
    std::vector<std::string> kept;
    for (const std::string& row : rows) {
      if (list.Exists(row)) continue;
      list.Add(row);
      kept.push_back(row);
      EXPECT_TRUE(list.Exists(UpperCase(row))) << row.substr(0, 40);
    }
    EXPECT_EQ(kept.size(), rows.size() - 1) << "two rows differ in case only";
    EXPECT_EQ(list.Count(), static_cast<std::int32_t>(kept.size()));
    for (const std::string& row : rows) EXPECT_TRUE(list.Exists(LowerCase(row))) << row.substr(0, 40);
    EXPECT_FALSE(list.Exists("1999-999;;;" + longName + "C;+"));
    EXPECT_FALSE(list.Exists("1999-999;;;" + longName.substr(1) + ";+"));

    const std::string joined = SortedAndJoined(kept);
    EXPECT_TRUE(list.ListToTXT() == joined);
    // Written piece by piece through the code page, the rows come to the
    // bytes of the whole text converted at once.
    std::string streamed;
    bool first = true;
    EXPECT_TRUE(list.ForEachSorted([&](std::string_view row) {
      if (!first) streamed += "\r\n";
      first = false;
      streamed += Utf8ToCp1251(row);
    }));
    EXPECT_TRUE(streamed == Utf8ToCp1251(joined));
  }
}

}  // namespace
}  // namespace vostrel
