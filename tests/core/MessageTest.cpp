/*
 * Checks that Message::DefaultAnswer turns the position of the default button into the answer that
 * button gives in its set.
 */
#include <gtest/gtest.h>

#include "shared/UserInterface.h"

namespace vostrel {
namespace {

TEST(MessageTest, DefaultAnswerFollowsTheDefaultButton) {
  struct Case {
    MessageButtons buttons;
    int defaultButton;
    MessageAnswer expected;
  } cases[] = {
      {MessageButtons::Ok, 1, MessageAnswer::Ok},
      {MessageButtons::YesNo, 1, MessageAnswer::Yes},
      {MessageButtons::YesNo, 2, MessageAnswer::No},
      {MessageButtons::YesNoCancel, 3, MessageAnswer::Cancel},
      {MessageButtons::AbortRetryIgnore, 2, MessageAnswer::Retry},
      {MessageButtons::RetryCancel, 2, MessageAnswer::Cancel},
      {MessageButtons::YesNo, 7, MessageAnswer::Yes},  // out of range: the first button
  };
  for (const Case& c : cases) {
    Message m;
    m.Buttons = c.buttons;
    // Counted from one: 2 in AbortRetryIgnore is Retry. A 7 in the two-button YesNo gives Yes, not
    // the nearest button, No.
    m.DefaultButton = c.defaultButton;
    EXPECT_EQ(m.DefaultAnswer(), c.expected) << static_cast<int>(c.buttons) << " " << c.defaultButton;
  }
}

}  // namespace
}  // namespace vostrel
