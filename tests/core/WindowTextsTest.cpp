/*
 * Pins the Russian texts of the window's states and the percent text shown beside some of them.
 * Captions, labels and the removal of access-key marks are checked as plain calls against tables.
 * PercentDisplay keeps state between calls: a run of equal whole-percent texts moves it to one
 * decimal. The rounding tests therefore build a new object for each case, while the later ones
 * depend on the exact order of their calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/WindowTexts.h"

namespace vostrel {
namespace {

TEST(WindowTexts, CaptionAndLabelOfEveryState) {
  struct Case {
    GuiState state;
    const char* caption;
    const char* label;  // with 7 keys found among 9 files
    bool shows;
  };
  const std::vector<Case> cases = {
      {GuiState::GuiLoading, "Шаг 1. &Выбрать папку", "Загружаюсь...", true},
      {GuiState::GuiNoKeys, "Шаг 1. &Выбрать папку", "Ключи не найдены", true},
      {GuiState::GuiSearching, "&Прервать поиск ключей", "Найдено ключей: 7", true},
      {GuiState::GuiReady, "Шаг 2. &Обработать ключи", "Найдено ключей: 7", true},
      {GuiState::GuiReading, "Читаю ключи", "", false},
      {GuiState::GuiDuplicates, "Ищу дубликаты", "", false},
      {GuiState::GuiCopying, "Копирую ключи", "", false},
      {GuiState::GuiFinished, "Обработка завершена", "Найдено ключей: 7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(StateCaption(c.state), c.caption);
    // Seven of nine is more than half, so the searching label leaves the file count out and one
    // pair of arguments serves all the states.
    EXPECT_EQ(StateLabel(c.state, 7, 9), c.label);
    EXPECT_EQ(StateShowsTexts(c.state), c.shows);
  }
}

TEST(WindowTexts, SearchLabelNamesTheFilesOnlyWhenMostWereNoKeys) {
  struct Case {
    std::int32_t keys, files;
    const char* label;
  };
  // The file count appears when twice the keys is below the files and more than 100 files held no
  // key: 99 of 200 passes both (198 < 200, 101 left over). Doubling 2000000000 does not fit in 32
  // bits; a wrapped, negative product would wrongly name the files.
  const std::vector<Case> cases = {
      {50, 50, "Найдено ключей: 50"},
      {10, 3000, "Найдено ключей: 10 из 3000"},
      {12, 3400, "Найдено ключей: 12 из 3400"},
      {60, 150, "Найдено ключей: 60"},  // below half, but not 100 below
      {99, 199, "Найдено ключей: 99"},  // below half, but exactly 100 below
      {99, 200, "Найдено ключей: 99 из 200"},
      {150, 300, "Найдено ключей: 150"},  // 100 below, but half is not below half
      {149, 300, "Найдено ключей: 149 из 300"},
      {0, 100, "Найдено ключей: 0"},
      {0, 101, "Найдено ключей: 0 из 101"},
      {0, 0, "Найдено ключей: 0"},
      {2000000000, 2147483647, "Найдено ключей: 2000000000"},
      {1, 2147483647, "Найдено ключей: 1 из 2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StateLabel(GuiState::GuiSearching, c.keys, c.files), c.label) << c.keys << "/" << c.files;
  }
  // Only the search names the files seen.
  EXPECT_EQ(StateLabel(GuiState::GuiReady, 10, 3000), "Найдено ключей: 10");
}

TEST(WindowTexts, AccessKeyMarksAreNotShown) {
  EXPECT_EQ(WithoutAccessKey("Шаг 1. &Выбрать папку"), "Шаг 1. Выбрать папку");
  EXPECT_EQ(WithoutAccessKey("&Прервать поиск ключей"), "Прервать поиск ключей");
  EXPECT_EQ(WithoutAccessKey("В&ыйти"), "Выйти");
  // A doubled mark stands for one literal ampersand; a single one is dropped, even at the end with
  // no letter after it.
  EXPECT_EQ(WithoutAccessKey("A && B&"), "A & B");
  EXPECT_EQ(WithoutAccessKey("Обработка завершена"), "Обработка завершена");
}

TEST(PercentDisplay, WholePercentsRoundHalfUp) {
  // 145 of 1000 is 14.5 and goes up to 15%. A zero total gives 0%, and shares outside the range
  // are held at 0% or 100%.
  const std::vector<std::pair<std::pair<std::int64_t, std::int64_t>, const char*>> cases = {
      {{0, 10}, "0%"},
      {{4, 1000}, "0%"},
      {{5, 1000}, "1%"},
      {{145, 1000}, "15%"},
      {{2, 3}, "67%"},
      {{1, 3}, "33%"},
      {{1, 200}, "1%"},
      {{199, 200}, "100%"},
      {{1000, 1000}, "100%"},
      {{1, 0}, "0%"},
      {{-5, 10}, "0%"},
      {{11, 10}, "100%"},
      {{2000000000, 2147483647}, "93%"},
  };
  for (const auto& [share, text] : cases) {
    // New for each case, so equal texts in neighbouring rows cannot add up to the switch to
    // decimals.
    PercentDisplay p;
    EXPECT_EQ(p.Format(share.first, share.second), text) << share.first << "/" << share.second;
  }
  // 0.145 has no exact binary form, yet must round up as 14.5 percent does.
  const std::vector<std::pair<double, const char*>> fractions = {
      {0.0, "0%"},   {0.145, "15%"}, {0.004999, "0%"}, {0.005, "1%"},
      {1.0, "100%"}, {-0.5, "0%"},   {2.0, "100%"},
  };
  for (const auto& [f, text] : fractions) {
    PercentDisplay p;
    EXPECT_EQ(p.Format(f), text) << f;
  }
}

TEST(PercentDisplay, FourEqualWholeTextsInARowSwitchToOneDecimalForGood) {
  PercentDisplay p;
  // 0.0% .. 0.3% all read 0%: shown four times, then decimals.
  std::vector<std::string> shown;
  for (std::int64_t done : {0, 1, 2, 3, 4, 5, 500, 1000}) shown.push_back(p.Format(done, 1000));
  EXPECT_EQ(shown, (std::vector<std::string>{"0%", "0%", "0%", "0%", "0,4%", "0,5%", "50,0%", "100,0%"}));
  // The first text is no repeat, so four equal ones count as three, and the decimal calls after
  // them leave the count alone.
  EXPECT_EQ(p.PercentRepeats(), 3);
  // The next pass keeps the decimal form.
  EXPECT_EQ(p.Caption(GuiState::GuiCopying, 1, 3), "Копирую ключи: 33,3%");
  EXPECT_EQ(p.Caption(GuiState::GuiCopying, 1, 2000), "Копирую ключи: 0,1%");  // tenths round half up too
}

TEST(PercentDisplay, ChangingTextsRestartTheCount) {
  PercentDisplay p;
  // Three equal, a change, three equal, a change: never four in a row.
  const std::vector<std::pair<std::int64_t, const char*>> steps = {
      {0, "0%"},   {0, "0%"}, {0, "0%"}, {10, "1%"}, {10, "1%"},
      {10, "1%"},  {0, "0%"}, {0, "0%"}, {0, "0%"},  {0, "0%"},  // the fourth 0% in a row
      {0, "0,0%"},
  };
  // Each change starts the run again at one. The fourth 0% in a row is still whole; only the call
  // after it gets a decimal.
  for (const auto& [done, text] : steps) EXPECT_EQ(p.Format(done, 1000), text) << done;
}

TEST(PercentDisplay, CaptionUsesTheStateAndTheLocalesSeparator) {
  PercentDisplay comma;
  EXPECT_EQ(comma.Caption(GuiState::GuiReading, 45, 100), "Читаю ключи: 45%");
  EXPECT_EQ(comma.Caption(GuiState::GuiDuplicates, 0.5), "Ищу дубликаты: 50%");

  PercentDisplay dot(".");
  // Four texts of 46% use up the whole form, so the caption below, the fifth call, shows tenths.
  for (int i = 0; i < 4; ++i) dot.Format(456, 1000);
  EXPECT_EQ(dot.Caption(GuiState::GuiReading, 456, 1000), "Читаю ключи: 45.6%");
  // Still the whole-percent text, though the caption has gone over to tenths.
  EXPECT_EQ(dot.LastPercentText(), "46%");
}

}  // namespace
}  // namespace vostrel
