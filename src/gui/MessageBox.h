#pragma once
// The program's message boxes: the engine's Message drawn with Qt, Russian
// buttons, the default button and the Esc rules of the original boxes.
//
// The box is a small dialog of its own rather than Qt's QMessageBox, which
// caps its text at a width of its own choosing and breaks longer lines:
// here every line stands whole, and lines with TABs line their values up in
// columns.
//
// Tests switch to scripted answers: no box is shown, every message is
// recorded, and each answer comes from the script or, when it is empty,
// from the box's default button. So no test ever waits on a modal box.
#include <QDialog>
#include <QStyle>
#include <deque>
#include <map>
#include <vector>

#include "shared/UserInterface.h"

class QLabel;
class QPushButton;

namespace vostrel::gui {

class MessageDialog : public QDialog {
  Q_OBJECT

 public:
  // room: the widest the box may be, in pixels; 0 for what the screen of
  // the parent (or the primary screen) has room for.
  MessageDialog(QWidget* parent, const Message& message, int room = 0);

  // The button pressed, or what Esc and the close box give; meaningful once
  // the dialog has closed.
  MessageAnswer Answer() const { return answer_; }
  // The button of an answer; null when the box has none.
  QPushButton* Button(MessageAnswer answer) const;
  // The pixels between a column's longest name and its values.
  static constexpr int ColumnGap = 8;
  // The style's picture of an icon.
  static QStyle::StandardPixmap IconOf(MessageIcon icon);

  // Esc and the close box: the box's way out, if it has one.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildText(const QString& text);
  QLabel* LineLabel(const QString& text, const char* name, int line);
  // Lets the text break at blanks, for a line wider than the room.
  void WrapWhereTooWide(int room);

  Message message_;
  MessageAnswer answer_;
  std::map<MessageAnswer, QPushButton*> buttons_;
  std::vector<QLabel*> lines_;
};

class MessageBox {
 public:
  static MessageAnswer Show(QWidget* parent, const Message& message);

  static void SetScripted(bool scripted);
  static bool Scripted();
  static void SetNextAnswer(MessageAnswer answer);
  // The messages shown (or answered from the script) since the last call.
  static std::vector<Message> TakeShown();
  // How many scripted answers no box has taken yet.
  static std::size_t UnusedAnswers();

 private:
  static bool scripted_;
  static std::deque<MessageAnswer> answers_;
  static std::vector<Message> shown_;
};

}  // namespace vostrel::gui
