/*
 * Maps each button set to its answers in shown order, picks a message's default answer from that
 * list by position, and packs loose arguments into a Message for the virtual ShowMessage.
 */
#include "shared/UserInterface.h"

#include "shared/Text.h"

namespace vostrel {

std::string Message::Text() const { return Join(Lines, CRLF); }

std::vector<MessageAnswer> ButtonAnswers(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return {MessageAnswer::Ok};
    case MessageButtons::OkCancel: return {MessageAnswer::Ok, MessageAnswer::Cancel};
    case MessageButtons::YesNo: return {MessageAnswer::Yes, MessageAnswer::No};
    case MessageButtons::YesNoCancel: return {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
    case MessageButtons::AbortRetryIgnore:
      return {MessageAnswer::Abort, MessageAnswer::Retry, MessageAnswer::Ignore};
    case MessageButtons::RetryCancel: return {MessageAnswer::Retry, MessageAnswer::Cancel};
  }
  // Reached only by a value outside the enumeration; the list is thus never empty and
  // DefaultAnswer can index it.
  return {MessageAnswer::Ok};
}

MessageAnswer Message::DefaultAnswer() const {
  const std::vector<MessageAnswer> answers = ButtonAnswers(Buttons);
  // With YesNoCancel, 3 gives index 2, Cancel; 0 or 4 is out of range and falls back to the first,
  // Yes.
  const bool valid = DefaultButton >= 1 && DefaultButton <= static_cast<int>(answers.size());
  return answers[valid ? static_cast<std::size_t>(DefaultButton - 1) : 0];
}

MessageAnswer UserInterface::Show(MessageIcon icon, MessageButtons buttons, int defaultButton,
                                  std::vector<std::string> lines, std::string title) {
  // FollowUp keeps its default, false; a follow-up question needs its own Message passed to
  // ShowMessage.
  Message m;
  m.Icon = icon;
  m.Buttons = buttons;
  m.DefaultButton = defaultButton;
  m.Title = std::move(title);
  m.Lines = std::move(lines);
  return ShowMessage(m);
}

}  // namespace vostrel
