#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/Program.h"
#include "app/WindowLifecycle.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

// What the window is told at each progress step: the pass, the count done
// and the total it is a share of.
struct Step {
  GuiState State;
  std::int32_t Count, Total;
};

TEST(ProgressTotals, EveryPassTellsTheWindowItsTotal) {
  test::TestProgram t;
  ASSERT_TRUE(t->LoadCarriedData());
  const fs::path keys = t.Dir / "keys";
  for (const std::string serial : {"11", "22", "33"}) {
    test::KeyFields k;
    k.Serial = "0000-000000-000000" + serial;
    test::WriteKey(keys / ("k" + serial + ".key"), k);
  }
  fs::copy_file(keys / "k11.key", keys / "copy.key");  // read, then dropped as a copy
  std::ofstream(keys / "notes.txt") << "x";
  std::ofstream(keys / "list.txt") << "x";

  std::vector<Step> steps;
  t.Ui.OnProgress = [&](std::int32_t count) {
    steps.push_back({t->Progress.CurrentGuiState(), count, t.Ui.Totals.back()});
  };
  t->SetKeyFolder(keys);
  StartScan(*t);
  ASSERT_EQ(t->Progress.CurrentGuiState(), GuiState::GuiReady);
  t->Run.RunSorting();

  std::map<GuiState, std::vector<Step>> byPass;
  for (const Step& s : steps) byPass[s.State].push_back(s);
  // Searching: keys found out of files seen, both growing to the end.
  ASSERT_FALSE(byPass[GuiState::GuiSearching].empty());
  for (const Step& s : byPass[GuiState::GuiSearching]) EXPECT_LE(s.Count, s.Total);
  EXPECT_EQ(byPass[GuiState::GuiSearching].back().Count, 4);
  EXPECT_EQ(byPass[GuiState::GuiSearching].back().Total, 6);
  // Reading: key after key, out of the keys found.
  ASSERT_FALSE(byPass[GuiState::GuiReading].empty());
  for (const Step& s : byPass[GuiState::GuiReading]) EXPECT_EQ(s.Total, 4);
  EXPECT_EQ(byPass[GuiState::GuiReading].back().Count, 4);
  // Copying: out of the distinct keys left after the copy was dropped.
  ASSERT_FALSE(byPass[GuiState::GuiCopying].empty());
  for (const Step& s : byPass[GuiState::GuiCopying]) EXPECT_EQ(s.Total, 3);
  EXPECT_EQ(byPass[GuiState::GuiCopying].back().Count, 3);
  // Every step lets the window breathe.
  EXPECT_GE(t.Ui.Yields, static_cast<int>(steps.size()));
}

}  // namespace
}  // namespace vostrel
