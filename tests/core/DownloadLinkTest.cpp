/*
 * Picks one of several download links from the time of day and either hands it to the shell or
 * puts it on the clipboard. The second of the day decides the pick, so the same second gives the
 * same link; if that link was the last one used, a second pick is made from the square root of the
 * seconds. DownloadBlackList keeps the last index and link in the window model, which is how one
 * download influences the next. The picking is tested alone first, then through the command.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "app/DownloadLink.h"
#include "shared/StartupValues.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

constexpr std::int32_t kDay = 24 * 60 * 60;
// Every seventh second of the day: enough picks to judge how they spread.
constexpr std::int32_t kStride = 7;
// Rounded up because second 0 counts too: (86400 + 6) / 7 = 12343 picks, the last at second 86394.
constexpr std::int32_t kSamples = (kDay + kStride - 1) / kStride;

TEST(DownloadLink, SecondsSinceMidnight) {
  EXPECT_EQ(SecondsSinceMidnight({NoDate, 0, 0, 0}), 0);
  // 12 * 3600 + 34 * 60 + 56 = 45296, the moment the command tests below use as well.
  EXPECT_EQ(SecondsSinceMidnight({NoDate, 12, 34, 56}), 45296);
  EXPECT_EQ(SecondsSinceMidnight({NoDate, 23, 59, 59}), kDay - 1);
}

TEST(DownloadLink, EveryLinkAboutEquallyOftenOverADay) {
  // Links count from 1, so slot 0 stays empty and four links need five slots.
  std::array<int, 5> seen{};
  for (std::int32_t s = 0; s < kDay; s += kStride) {
    const std::int32_t index = ChooseLinkIndex(s, 0, 4);
    ASSERT_GE(index, 1);
    ASSERT_LE(index, 4);
    ++seen[index];
  }
  for (int index = 1; index <= 4; ++index) {
    // With 12343 picks, each link should come up 3085 times, give or take 246.
    EXPECT_NEAR(seen[index], kSamples / 4, kSamples / 50) << "link " << index;
  }
}

TEST(DownloadLink, TheSameSecondGivesTheSameLink) {
  // The pick may depend on its arguments only; state kept between calls would show up here.
  for (std::int32_t s : {0, 1, 59, 3600, 45296, kDay - 1}) {
    EXPECT_EQ(ChooseLinkIndex(s, 0, 4), ChooseLinkIndex(s, 0, 4));
    EXPECT_EQ(PickLinkIndex(s, 4), PickLinkIndex(s, 4));
  }
}

TEST(DownloadLink, ARepeatIsPickedOnceMoreFromTheSquareRoot) {
  // Every sampled second lands in one of these two counters. Repeats are expected about 3085
  // times, within 493.
  int avoided = 0;
  int repeated = 0;
  for (std::int32_t s = 0; s < kDay; s += kStride) {
    // A last link of 0 matches no index, so this is the plain first pick. The expression first % 4
    // + 1 then gives another valid link: 1 becomes 2, and 4 becomes 1.
    const std::int32_t first = ChooseLinkIndex(s, 0, 4);
    // A different last link leaves the first pick.
    EXPECT_EQ(ChooseLinkIndex(s, first % 4 + 1, 4), first);
    // The same last link asks again; that pick stands whatever it is.
    const std::int32_t again = ChooseLinkIndex(s, first, 4);
    EXPECT_EQ(again, PickLinkIndex(std::sqrt(static_cast<double>(s)), 4));
    (again == first ? repeated : avoided)++;
  }
  // Most repeats are avoided; about one in four second picks repeats.
  EXPECT_NEAR(repeated, kSamples / 4, kSamples / 25);
  EXPECT_EQ(avoided + repeated, kSamples);
}

TEST(DownloadLink, AtMidnightAndOneSecondLaterTheSecondPickRepeats) {
  // The square roots of 0 and 1 are the numbers themselves: the second
  // generator starts where the first did.
  for (std::int32_t s : {0, 1}) {
    const std::int32_t first = ChooseLinkIndex(s, 0, 4);
    EXPECT_EQ(ChooseLinkIndex(s, first, 4), first);
  }
}

class DownloadCommand : public ::testing::Test {
 protected:
  DownloadCommand() {
    os.Moment.Hour = 12;
    os.Moment.Minute = 34;
    os.Moment.Second = 56;
  }
  void Download() { DownloadBlackList(window, links, ui, os); }

  test::FakeUi ui;
  test::FakePlatform os;
  MainWindowModel window;
  // Has to stay below os, which it reads: members are initialised in the order they are declared,
  // and before the constructor's body sets the time.
  std::vector<std::string> links = ComputeStartupValues(os).DownloadLinks;
};

TEST_F(DownloadCommand, OkHandsTheLinkToTheShell) {
  const std::int32_t index = ChooseLinkIndex(45296, 0, 4);
  Download();
  EXPECT_EQ(window.LastLinkIndex, index);
  // The index counts from 1 and the vector from 0, hence the minus one. The stored links carry no
  // scheme; the command adds it.
  EXPECT_EQ(window.LastLink, "ftp://" + links[index - 1]);
  ASSERT_EQ(ui.Messages.size(), 1u);
  const Message& m = ui.Messages[0];
  EXPECT_EQ(m.Icon, MessageIcon::Information);
  EXPECT_EQ(m.Buttons, MessageButtons::OkCancel);
  EXPECT_EQ(m.DefaultAnswer(), MessageAnswer::Ok);
  EXPECT_EQ(m.Title, "Vostrel");
  EXPECT_EQ(m.Lines, (std::vector<std::string>{
                         "Для скачивания черного списка, ссылка №" + std::to_string(index), window.LastLink,
                         "будет передана в проводник.", "Размер файла black.lst ~200Кб."}));
  EXPECT_EQ(os.Links, std::vector<std::string>{window.LastLink});
  EXPECT_TRUE(os.Clipboard.empty());
}

TEST_F(DownloadCommand, CancelLeavesTheLinkOnTheClipboard) {
  ui.Answers = {MessageAnswer::Cancel};
  Download();
  EXPECT_EQ(os.Clipboard, window.LastLink);
  // Searching backwards from position 0 can only match at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(window.LastLink.rfind("ftp://ftp.kaspersky", 0), 0u);
  EXPECT_TRUE(os.Links.empty());
}

TEST_F(DownloadCommand, AgainInTheSameSecondAvoidsTheLastLink) {
  Download();
  const std::int32_t first = window.LastLinkIndex;
  Download();
  // The window still holds the first index, so the second call is a repeat and takes the pick from
  // the square root.
  EXPECT_EQ(window.LastLinkIndex, ChooseLinkIndex(45296, first, 4));
  EXPECT_NE(window.LastLinkIndex, first);  // this second's root picks another
  EXPECT_EQ(os.Links.size(), 2u);
}

}  // namespace
}  // namespace vostrel
