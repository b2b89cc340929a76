/*
 * Drives the list that pairs each source key path with the new path it will be copied to, and pins
 * down how clashing new paths are made distinct. Tests add items, give them new paths by item
 * number, call ProcessDuplicates and compare what is left. That call drops items without a new
 * path, sorts the rest and marks groups of equal names with "~" and a number. Item numbers start
 * at 1 and refer to positions before the sort, so paths and written-ahead flags are set first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "run/KeyPathList.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

// The separator is a wchar_t on Windows and a char elsewhere; both possible values fit in a char,
// so the cast loses nothing.
const std::string kSep(1, static_cast<char>(std::filesystem::path::preferred_separator));

// A new path from its folder and file name, with the platform's separator.
std::string In(const std::string& folder, const std::string& name) { return folder + kSep + name; }

// A source path as the scan lists it, from Latin text.
std::filesystem::path::string_type Listed(const std::string& text) {
  // The native string is wide on Windows and narrow on POSIX systems. Building it through a path
  // lets the same test text serve both.
  return std::filesystem::path(text).native();
}

// The list is built with a reference into the program's Progress, so tp has to stay declared
// before list: members are constructed in declaration order and destroyed in reverse.
struct KeyPathListTest : ::testing::Test {
  test::TestProgram tp;
  clsTXTList_Keyspaths list{tp->Progress};

  // Adds one item per new path; the source paths are s0.key, s1.key, ...
  void Fill(const std::vector<std::string>& newPaths) {
    for (std::size_t i = 0; i < newPaths.size(); ++i) {
      list.AddCurrentPath(Listed("s" + std::to_string(i) + ".key"));
      // Numbers start at 1, so Count() is the number of the item just added.
      list.SetNewPath(list.Count(), newPaths[i]);
    }
  }
  // Returns the new paths in the list's present order, so comparing the result checks order as
  // well as content.
  std::vector<std::string> NewPaths() const {
    std::vector<std::string> out;
    for (const KeyPathItem& item : list.Items()) out.push_back(item.NewPath);
    return out;
  }
};

// With two items, the valid numbers are 1 and 2; -1, 0 and 3 lie just outside. Reads give an empty
// path, writes are ignored, and Item leaves both output arguments as they were, which the "keep"
// values reveal.
TEST_F(KeyPathListTest, ItemNumbersOutOfRangeChangeNothing) {
  list.AddCurrentPath(Listed("a.key"));
  list.AddCurrentPath(std::filesystem::path("sub") / "b.key");
  EXPECT_EQ(list.GetCurrentPath(1), std::filesystem::path("a.key"));
  EXPECT_EQ(list.GetCurrentPath(2), std::filesystem::path("sub") / "b.key");
  for (std::int32_t bad : {-1, 0, 3}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(list.GetCurrentPath(bad).empty());
    list.SetNewPath(bad, "x");
    std::filesystem::path current = "keep";
    std::string newPath = "keep";
    list.Item(bad, current, newPath);
    EXPECT_EQ(current, std::filesystem::path("keep"));
    EXPECT_EQ(newPath, "keep");
  }
  // Had one of the bad numbers been clamped or wrapped to a real item, an "x" would show up here.
  EXPECT_EQ(NewPaths(), (std::vector<std::string>{"", ""}));

  list.SetNewPath(2, "n");
  std::filesystem::path current;
  std::string newPath;
  list.Item(2, current, newPath);
  EXPECT_EQ(current, std::filesystem::path("sub") / "b.key");
  EXPECT_EQ(newPath, "n");
}

TEST_F(KeyPathListTest, KeepsEveryItemAndClearStartsOver) {
  for (int i = 0; i < 700; ++i) list.AddCurrentPath(Listed(std::to_string(i) + ".key"));
  EXPECT_EQ(list.Count(), 700);
  // File names count from 0 and items from 1, so item 700 holds "699.key".
  EXPECT_EQ(list.GetCurrentPath(700), std::filesystem::path("699.key"));

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.GetCurrentPath(1).empty());
}

struct DuplicateCase {
  const char* name;
  std::vector<std::string> in;
  // True when at least one group was marked. Dropping empty paths or reordering alone gives false.
  bool answer;
  std::vector<std::string> out;  // the final list, in its order
};

TEST_F(KeyPathListTest, ProcessDuplicatesCases) {
  // W has to sort before X in the cases below. It does because its first letter is a Latin P, byte
  // 0x50, while X starts with the UTF-8 lead byte 0xD0. Retyping W with the Cyrillic look-alike
  // would reverse the expected order.
  const std::string W = "Pабочие", X = "Истекшие";
  // The number goes before the last dot of the file name, or at the end if the name has none; a
  // dot in the folder part doesn't count. So "a.b.key" becomes "~a.b.1.key", and "x" in folder
  // "a.b" becomes "~x.1".
  std::vector<DuplicateCase> cases = {
      {"one item stays", {In(W, "a.key")}, false, {In(W, "a.key")}},
      {"only empty new paths", {"", "", ""}, false, {}},
      {"empties dropped, rest sorted",
       {"", In(X, "b.key"), "", In(W, "a.key"), ""},
       false,
       {In(W, "a.key"), In(X, "b.key")}},
      {"one pair marked",
       {In(X, "a.key"), In(W, "b.key"), In(X, "a.key")},
       true,
       {In(W, "b.key"), In(X, "~a.1.key"), In(X, "~a.2.key")}},
      // A file system that ignores case would let one copy replace the other.
      {"case-only difference is a group",
       {In(W, "a.key"), In(W, "A.key")},
       true,
       {In(W, "~A.1.key"), In(W, "~a.2.key")}},
      {"Cyrillic case-only difference is a group",
       {In(W, "ключ.key"), In(W, "КЛЮЧ.key")},
       true,
       {In(W, "~КЛЮЧ.1.key"), In(W, "~ключ.2.key")}},
      {"folders differing in case",
       {In(W + kSep + "KIS", "a.key"), In(W + kSep + "kis", "a.key")},
       true,
       {In(W + kSep + "KIS", "~a.1.key"), In(W + kSep + "kis", "~a.2.key")}},
      {"no extension", {In(W, "x"), In(W, "x")}, true, {In(W, "~x.1"), In(W, "~x.2")}},
      {"dot only in the folder",
       {In("a.b", "x"), In("a.b", "x")},
       true,
       {In("a.b", "~x.1"), In("a.b", "~x.2")}},
      {"no folder", {"n.key", "n.key"}, true, {"~n.1.key", "~n.2.key"}},
      {"last dot counts",
       {In(W, "a.b.key"), In(W, "a.b.key")},
       true,
       {In(W, "~a.b.1.key"), In(W, "~a.b.2.key")}},
      {"prefix sorts first", {"ab", "a", "abc", "b"}, false, {"a", "ab", "abc", "b"}},
      // The order is by code unit: capitals before "_", "_" before small
      // letters, whatever the grouping ignores.
      {"code unit order, not case-blind",
       {In(W, "kav7wks_1.key"), In(W, "KAV-eScan_2.key"), In(W, "kav7_3.key"), In(W, "KAV-LWKS_4.key")},
       false,
       {In(W, "KAV-LWKS_4.key"), In(W, "KAV-eScan_2.key"), In(W, "kav7_3.key"), In(W, "kav7wks_1.key")}},
      {"case variants apart in the order still form a group",
       {In(W, "a.key"), In(W, "B.key"), In(W, "A.key")},
       true,
       {In(W, "~A.1.key"), In(W, "B.key"), In(W, "~a.2.key")}},
      {"two groups and a single",
       {"q.key", "p.key", "q.key", "r.key", "p.key", "p.key"},
       true,
       {"~p.1.key", "~p.2.key", "~p.3.key", "~q.1.key", "~q.2.key", "r.key"}},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's list is shared by all cases, so leftovers from the previous one would join
    // this one's groups.
    list.Clear();
    Fill(c.in);
    EXPECT_EQ(list.ProcessDuplicates(), c.answer);
    EXPECT_EQ(NewPaths(), c.out);
  }
}

TEST_F(KeyPathListTest, GroupNumbersHaveTheWidthOfTheGroupSize) {
  // The sizes sit around the points where the width changes: 9 needs one digit, 10 and 12 need
  // two, and 100 needs three, running from "~k.001.key" to "~k.100.key".
  for (int size : {9, 10, 12, 100}) {
    SCOPED_TRACE(size);
    list.Clear();
    Fill(std::vector<std::string>(static_cast<std::size_t>(size), In("F", "k.key")));
    EXPECT_TRUE(list.ProcessDuplicates());
    std::vector<std::string> paths = NewPaths();
    const std::size_t width = std::to_string(size).size();
    auto numbered = [&](int k) {
      std::string number = std::to_string(k);
      return In("F", "~k." + std::string(width - number.size(), '0') + number + ".key");
    };
    EXPECT_EQ(paths.front(), numbered(1));
    EXPECT_EQ(paths.back(), numbered(size));
    // The first and last names say nothing about those between; a set as large as the group shows
    // that no number was used twice.
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), static_cast<std::size_t>(size));
  }
}

TEST_F(KeyPathListTest, NumberingInsideAGroupFollowsTheSourcePaths) {
  // Added in the order c, a, b: the numbers go by source path, so the same
  // folder always gives the same names.
  for (const char* source : {"c.key", "a.key", "b.key"}) {
    list.AddCurrentPath(Listed(source));
    list.SetNewPath(list.Count(), "n.key");
  }
  EXPECT_TRUE(list.ProcessDuplicates());
  // Keyed by source path, so the check depends on which file got which number and not on the
  // list's order.
  std::map<std::string, std::string> bySource;
  for (const KeyPathItem& item : list.Items())
    bySource[std::filesystem::path(item.CurrentPath).string()] = item.NewPath;
  EXPECT_EQ(bySource, (std::map<std::string, std::string>{
                          {"a.key", "~n.1.key"}, {"b.key", "~n.2.key"}, {"c.key", "~n.3.key"}}));
}

TEST_F(KeyPathListTest, CopiesWrittenAheadUnderAChangedOrContestedNameAreGivenUp) {
  // Every key written ahead under its first name. "K.key" and "k.key" are
  // marked; "~K.1.key" was a name of its own but is now the first marked
  // one's too; "m.key" keeps its name and its copy.
  Fill({In("F", "k.key"), In("F", "~K.1.key"), In("F", "m.key"), In("F", "K.key"), ""});
  // The fifth item has no new path, so there is no copy to flag; it is dropped by the call below.
  for (std::int32_t n = 1; n <= 4; ++n) list.SetWrittenAhead(n);
  EXPECT_TRUE(list.ProcessDuplicates());
  std::vector<std::pair<std::string, bool>> written;
  for (const KeyPathItem& item : list.Items()) written.emplace_back(item.NewPath, item.WrittenAhead);
  // In the order of the first names: marking does not sort again.
  EXPECT_EQ(written, (std::vector<std::pair<std::string, bool>>{{In("F", "~K.1.key"), false},
                                                                {In("F", "~k.2.key"), false},
                                                                {In("F", "m.key"), true},
                                                                {In("F", "~K.1.key"), false}}));
  // These are the first names, under which the copies were written, not the marked ones. They are
  // sorted here so that the test doesn't depend on the order they are handed over in.
  std::vector<std::string> retracted = list.RetractedPaths();
  std::sort(retracted.begin(), retracted.end());
  EXPECT_EQ(retracted, (std::vector<std::string>{In("F", "K.key"), In("F", "k.key"), In("F", "~K.1.key")}));
  EXPECT_TRUE(list.RetractedPaths().empty()) << "handed over once";
}

TEST_F(KeyPathListTest, LargeListIsSortedCompletelyAndReportsProgress) {
  // Enough items for many partitions, with empties, repeats and a big block
  // of equal paths that must not make the sort degenerate.
  std::mt19937 rng(7);
  // The fixed seed and plain remainders give the same input on every platform, which the
  // standard's distributions would not promise. About one path in ten is empty, three in ten are
  // the same path, and the rest are spread over seven folders.
  std::vector<std::string> in;
  std::multiset<std::string> expectedKept;
  for (int i = 0; i < 6000; ++i) {
    std::string path;
    int kind = static_cast<int>(rng() % 10);
    if (kind == 0) {
      path = "";
    } else if (kind < 4) {
      path = In("same", "k.key");
    } else {
      path = In("f" + std::to_string(rng() % 7), std::to_string(rng() % 100000) + ".key");
    }
    in.push_back(path);
    if (!path.empty()) expectedKept.insert(path);
  }
  // Only reports from here on should count in the ascending check below.
  tp.Ui.Progress.clear();
  Fill(in);
  EXPECT_TRUE(list.ProcessDuplicates());
  EXPECT_EQ(static_cast<std::size_t>(list.Count()), expectedKept.size());

  std::vector<std::string> out = NewPaths();
  std::set<std::string> distinct(out.begin(), out.end());
  EXPECT_EQ(distinct.size(), out.size()) << "every new path is unique after marking";
  for (std::size_t i = 1; i < out.size(); ++i) {
    // Marked names keep their group's place: compare with the mark removed.
    auto unmark = [](std::string p) {
      std::size_t tilde = p.find('~');
      if (tilde != std::string::npos) {
        p.erase(tilde, 1);
        std::size_t dot = p.rfind('.');
        // Searching from before the last dot finds the one in front of the number. For
        // "same/~k.0007.key", the tilde goes first, then ".0007" is cut out, leaving "same/k.key".
        std::size_t numberDot = p.rfind('.', dot - 1);
        p.erase(numberDot, dot - numberDot);
      }
      return p;
    };
    // Equal neighbours are allowed, since all members of a group unmark to the same path.
    ASSERT_LE(unmark(out[i - 1]), unmark(out[i])) << i;
  }

  // An empty record would pass the sorted check and make back() undefined.
  ASSERT_FALSE(tp.Ui.Progress.empty());
  EXPECT_TRUE(std::is_sorted(tp.Ui.Progress.begin(), tp.Ui.Progress.end()));
  EXPECT_LE(tp.Ui.Progress.back(), list.Count());
  // The last report must agree with the list's own count of sorted items, which the line above
  // only bounds by the number of items kept.
  EXPECT_EQ(list.SortedCount(), tp.Ui.Progress.back());
}

}  // namespace
}  // namespace vostrel
