#pragma once
// The program's message boxes: the engine's Message drawn with Qt, Russian
// buttons, the default button and the Esc rules of the original boxes.
//
// Tests switch to scripted answers: no box is shown, every message is
// recorded, and each answer comes from the script or, when it is empty,
// from the box's default button. So no test ever waits on a modal box.
#include <deque>
#include <vector>

#include "shared/UserInterface.h"

class QWidget;

namespace vostrel::gui {

class MessageBox {
 public:
  static MessageAnswer Show(QWidget* parent, const Message& message);

  static void SetScripted(bool scripted);
  static bool Scripted();
  static void SetNextAnswer(MessageAnswer answer);
  // The messages shown (or answered from the script) since the last call.
  static std::vector<Message> TakeShown();

 private:
  static bool scripted_;
  static std::deque<MessageAnswer> answers_;
  static std::vector<Message> shown_;
};

}  // namespace vostrel::gui
