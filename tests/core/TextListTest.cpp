#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/TextList.h"

namespace vostrel {
namespace {

clsTXTList_MD5 ListOf(const std::vector<std::string>& texts, bool originalCase) {
  clsTXTList_MD5 list;
  list.OriginalCase = originalCase;
  for (const std::string& t : texts) list.Add(t);
  return list;
}

TEST(TextList, KeepsCaseOnlyWhenAskedAndSortsByCodeUnits) {
  clsTXTList_MD5 kept = ListOf({"b", "A", "a"}, true);
  EXPECT_EQ(kept.ListToTXT(), "A\r\na\r\nb");
  EXPECT_TRUE(kept.Exists("B"));

  clsTXTList_MD5 lowered = ListOf({"b", "A", "a"}, false);
  EXPECT_EQ(lowered.Count(), 3);  // Add does not look for an equal text
  EXPECT_EQ(lowered.ListToTXT(), "a\r\na\r\nb");
}

TEST(TextList, ListToTXTOfEmptyAndSingleList) {
  clsTXTList_MD5 list;
  EXPECT_EQ(list.ListToTXT(), "");
  list.Add("Kaspersky Anti-Virus");
  EXPECT_EQ(list.ListToTXT(), "kaspersky anti-virus");
}

TEST(TextList, SortedOrderStaysAndFurtherTextsAppend) {
  clsTXTList_MD5 list = ListOf({"delta", "alpha", "charlie", "bravo"}, false);
  EXPECT_EQ(list.ListToTXT(), "alpha\r\nbravo\r\ncharlie\r\ndelta");
  list.Add("aaa");
  EXPECT_EQ(list.ListToTXT(), "aaa\r\nalpha\r\nbravo\r\ncharlie\r\ndelta");
}

TEST(TextList, CodeUnitOrderPutsDigitsBeforeLatinBeforeCyrillic) {
  clsTXTList_MD5 list = ListOf({"Яблоко", "apple", "10", "2", "Zed", "ёж", "ель"}, true);
  EXPECT_EQ(list.ListToTXT(), "10\r\n2\r\nZed\r\napple\r\nЯблоко\r\nель\r\nёж");
}

TEST(TextList, ExistsIgnoresCaseOfLatinAndCyrillicEitherWay) {
  for (bool originalCase : {false, true}) {
    SCOPED_TRACE(originalCase ? "original case" : "lower case");
    clsTXTList_MD5 list = ListOf({"D41D8CD98F00B204E9800998ECF8427E", "Касперский Ёлка"}, originalCase);
    EXPECT_TRUE(list.Exists("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_TRUE(list.Exists("D41D8cd98F00B204E9800998ECF8427E"));
    EXPECT_TRUE(list.Exists("КАСПЕРСКИЙ ёЛКА"));
    EXPECT_FALSE(list.Exists("d41d8cd98f00b204e9800998ecf8427"));
    EXPECT_FALSE(list.Exists("Касперский Елка"));
    EXPECT_FALSE(list.Exists(""));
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
  clsTXTList_MD5 list = ListOf({"One", "Two"}, true);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.OriginalCase);
  EXPECT_FALSE(list.Exists("one"));
  EXPECT_EQ(list.ListToTXT(), "");
  list.Add("Three");
  EXPECT_EQ(list.ListToTXT(), "three");
}

}  // namespace
}  // namespace vostrel
