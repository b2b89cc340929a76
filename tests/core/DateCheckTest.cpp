/*
 * Compares the date of the black list with the system clock, shows both in the window's label and,
 * while the clock is behind, asks the user to set it. CheckSystemDate repeats label, question and
 * wait until the clock has caught up or the user answers No. That No is kept in the window model's
 * WarnAboutDate, so later checks with the same window update the label without asking. A fake
 * clock and scripted answers drive each path.
 */
#include <gtest/gtest.h>

#include "app/DateCheck.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

using test::Ymd;

const std::string kWarning =
    "Текущая системная дата меньше чем дата используемого черного списка.\r\n"
    "Вероятнее всего системная дата настроена неправильно.\r\n\r\n"
    "Хотите настроить системную дату?";
const std::string kAfterSettings = "Нажмите 'OK' после установки верной даты.";

class DateCheck : public ::testing::Test {
 protected:
  // The clock starts at the first moment of 20 November 2008; the list dates in the tests are
  // chosen around it.
  DateCheck() { os.Moment = {Ymd(2008, 11, 20), 0, 0, 0}; }
  // Window, ui and os are shared by repeated calls within a test, so a second check meets the
  // answer given in the first.
  void Check(Date listDate, bool loading = false) { CheckSystemDate(window, ui, os, listDate, loading); }

  MainWindowModel window;
  test::FakeUi ui;
  test::FakePlatform os;
};

TEST_F(DateCheck, LabelWhileLoadingShowsNoListDateYet) {
  Check(NoDate, true);
  ASSERT_EQ(ui.Dates.size(), 1u);
  EXPECT_EQ(ui.Dates[0],
            "Дата черного списка:           ???\r\n"
            "Текущая системная дата:    20 ноября 2008г.");
  EXPECT_TRUE(ui.Messages.empty());
  EXPECT_EQ(ui.Yields, 0);  // the window is not shown yet
}

// Equal dates are no reason to warn: only a clock date before the list date is.
TEST_F(DateCheck, ListDatedTodayNeverWarnsEvenAtMidnight) {
  Check(Ymd(2008, 11, 20));
  EXPECT_EQ(ui.Dates.back(),
            "Дата черного списка:           20 ноября 2008г.\r\n"
            "Текущая системная дата:    20 ноября 2008г.");
  EXPECT_TRUE(ui.Messages.empty());
  EXPECT_TRUE(window.WarnAboutDate);
  EXPECT_EQ(ui.Yields, 1);
}

TEST_F(DateCheck, UnknownDateNeverWarnsAndShowsUnknown) {
  Check(UnknownDate);
  EXPECT_EQ(ui.Dates.back(),
            "Дата черного списка:           <неизвестно>\r\n"
            "Текущая системная дата:    20 ноября 2008г.");
  EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(DateCheck, ListDatedTomorrowWarnsUntilTheClockIsRight) {
  // One second before the list's day begins still warns, since whole dates are compared and not
  // the time left.
  os.Moment = {Ymd(2008, 11, 20), 23, 59, 59};
  // The user sets the clock on the second visit to the date settings.
  os.OnDateSettings = [this] {
    // The counter must already include the visit under way, or the clock would be set one round
    // later.
    if (os.DateSettingsOpened == 2) os.Moment = {Ymd(2008, 11, 21), 0, 0, 5};
  };
  Check(Ymd(2008, 11, 21));

  // Two rounds of question and wait: even indexes hold the questions, odd ones the waits. No
  // answers are scripted, and the questions go by their default, Yes.
  ASSERT_EQ(ui.Messages.size(), 4u);
  for (int i : {0, 2}) {
    EXPECT_EQ(ui.Messages[i].Text(), kWarning);
    EXPECT_EQ(ui.Messages[i].Icon, MessageIcon::Warning);
    EXPECT_EQ(ui.Messages[i].Buttons, MessageButtons::YesNo);
    EXPECT_EQ(ui.Messages[i].DefaultAnswer(), MessageAnswer::Yes);
    EXPECT_EQ(ui.Messages[i].Title, "Vostrel");
  }
  for (int i : {1, 3}) {
    EXPECT_EQ(ui.Messages[i].Text(), kAfterSettings);
    EXPECT_EQ(ui.Messages[i].Icon, MessageIcon::Information);
    EXPECT_EQ(ui.Messages[i].Buttons, MessageButtons::Ok);
  }
  EXPECT_EQ(os.DateSettingsOpened, 2);
  // Every round shows the date the user may just have set.
  ASSERT_EQ(ui.Dates.size(), 3u);
  // One yield for each label: two with the clock still at the 20th, the third after it moved to
  // the 21st.
  EXPECT_EQ(ui.Yields, 3);
  EXPECT_NE(ui.Dates[2].find("Текущая системная дата:    21 ноября 2008г."), std::string::npos);
  EXPECT_TRUE(window.WarnAboutDate);
}

TEST_F(DateCheck, NoSuppressesTheWarningForGood) {
  ui.Answers = {MessageAnswer::No};
  Check(Ymd(2008, 11, 21));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_FALSE(window.WarnAboutDate);
  EXPECT_EQ(os.DateSettingsOpened, 0);

  // A newer list later on: the label follows, the question does not.
  Check(Ymd(2009, 1, 1));
  EXPECT_EQ(ui.Messages.size(), 1u);
  EXPECT_NE(ui.Dates.back().find("1 января 2009г."), std::string::npos);
}

TEST_F(DateCheck, APlatformWithoutDateSettingsStillWaitsForTheUser) {
  class NoSettings : public test::FakePlatform {
    bool OpenDateSettings() override { return false; }
  } plain;
  plain.Moment = os.Moment;
  // In order: Yes to the warning, Ok to the instructions, Ok to the wait. The clock hasn't moved,
  // so the warning comes again, and No ends what would otherwise go on.
  ui.Answers = {MessageAnswer::Yes, MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::No};
  CheckSystemDate(window, ui, plain, Ymd(2008, 12, 1), false);
  ASSERT_EQ(ui.Messages.size(), 4u);
  EXPECT_EQ(ui.Messages[1].Lines, HowToSetDateLines());
  EXPECT_EQ(ui.Messages[2].Text(), kAfterSettings);
  EXPECT_FALSE(window.WarnAboutDate);
}

}  // namespace
}  // namespace vostrel
