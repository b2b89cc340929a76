#include "shared/UserInterface.h"

#include "shared/Text.h"

namespace vostrel {

std::string Message::Text() const { return Join(Lines, CRLF); }

MessageAnswer Message::DefaultAnswer() const {
  auto pick = [this](std::initializer_list<MessageAnswer> answers) {
    int index = DefaultButton >= 1 && DefaultButton <= static_cast<int>(answers.size()) ? DefaultButton : 1;
    return *(answers.begin() + (index - 1));
  };
  switch (Buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return pick({MessageAnswer::Ok, MessageAnswer::Cancel});
    case MessageButtons::YesNo: return pick({MessageAnswer::Yes, MessageAnswer::No});
    case MessageButtons::YesNoCancel:
      return pick({MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel});
    case MessageButtons::AbortRetryIgnore:
      return pick({MessageAnswer::Abort, MessageAnswer::Retry, MessageAnswer::Ignore});
    case MessageButtons::RetryCancel: return pick({MessageAnswer::Retry, MessageAnswer::Cancel});
  }
  return MessageAnswer::Ok;
}

MessageAnswer UserInterface::Show(MessageIcon icon, MessageButtons buttons, int defaultButton,
                                  std::vector<std::string> lines, std::string title) {
  Message m;
  m.Icon = icon;
  m.Buttons = buttons;
  m.DefaultButton = defaultButton;
  m.Title = std::move(title);
  m.Lines = std::move(lines);
  return ShowMessage(m);
}

}  // namespace vostrel
