#include "gui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "gui/DialogTexts.h"

namespace vostrel::gui {

bool MessageBox::scripted_ = false;
std::deque<MessageAnswer> MessageBox::answers_;
std::vector<Message> MessageBox::shown_;

namespace {

QMessageBox::Icon IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

// Esc and the close box give Cancel where there is one, No in a Yes/No box
// and OK in a box with OK alone. A box with Abort, Retry and Ignore cannot
// be dismissed: a stray Esc must not abort a sorting run, so every button
// there gets a role Qt never takes for Esc.
QMessageBox::ButtonRole RoleOf(MessageAnswer answer, MessageButtons buttons) {
  if (buttons == MessageButtons::AbortRetryIgnore) return QMessageBox::ActionRole;
  switch (answer) {
    case MessageAnswer::Ok: return QMessageBox::AcceptRole;
    case MessageAnswer::Yes: return QMessageBox::YesRole;
    case MessageAnswer::No: return QMessageBox::NoRole;
    case MessageAnswer::Cancel: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
  }
}

// Lines with TABs line their values up in columns. The TAB counts were
// chosen for the wide tab stops of another system's boxes; a table lines
// the values up whatever the font, and a line without a TAB spans it.
QString ColumnsHtml(const QString& joined) {
  QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
  for (const QString& text : joined.split(QStringLiteral("\r\n"))) {
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    html += QStringLiteral("<tr>");
    if (tab < 0) {
      html += QStringLiteral("<td colspan=\"2\" style=\"white-space:pre\">") +
              (text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped()) + QStringLiteral("</td>");
    } else {
      const QString value = text.mid(tab).remove(QLatin1Char('\t'));
      html += QStringLiteral("<td style=\"white-space:pre; padding-right:12px\">") +
              text.left(tab).toHtmlEscaped() + QStringLiteral("</td><td style=\"white-space:pre\">") +
              value.toHtmlEscaped() + QStringLiteral("</td>");
    }
    html += QStringLiteral("</tr>");
  }
  return html + QStringLiteral("</table>");
}

}  // namespace

MessageAnswer MessageBox::Show(QWidget* parent, const Message& message) {
  if (scripted_) {
    shown_.push_back(message);
    if (answers_.empty()) return message.DefaultAnswer();
    MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  QMessageBox box(parent ? parent : QApplication::activeWindow());
  box.setIcon(IconOf(message.Icon));
  box.setWindowTitle(QString::fromStdString(message.Title));
  const bool columns = message.Text().find('\t') != std::string::npos;
  if (columns) {
    box.setTextFormat(Qt::RichText);
    box.setText(ColumnsHtml(QString::fromStdString(message.Text())));
  } else {
    box.setTextFormat(Qt::PlainText);
    // The lines are joined by CR LF; a label wants a bare line feed.
    box.setText(QString::fromStdString(message.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  // A line is never broken: a report's value or a path stays whole, and
  // its text can be selected and copied.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  const std::vector<MessageAnswer> answers = ButtonAnswers(message.Buttons);
  std::map<QAbstractButton*, MessageAnswer> answerOf;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    QPushButton* button = box.addButton(ButtonText(answers[i]), RoleOf(answers[i], message.Buttons));
    answerOf[button] = answers[i];
    if (static_cast<int>(i) + 1 == message.DefaultButton) box.setDefaultButton(button);
  }
  if (!box.defaultButton()) box.setDefaultButton(qobject_cast<QPushButton*>(box.buttons().value(0)));
  box.exec();

  auto chosen = answerOf.find(box.clickedButton());
  if (chosen != answerOf.end()) return chosen->second;
  // Closed without a button (only boxes with an Esc button can be).
  return answers.size() == 1 ? answers.front() : MessageAnswer::Cancel;
}

void MessageBox::SetScripted(bool scripted) {
  scripted_ = scripted;
  answers_.clear();
  shown_.clear();
}

bool MessageBox::Scripted() { return scripted_; }

void MessageBox::SetNextAnswer(MessageAnswer answer) { answers_.push_back(answer); }

std::vector<Message> MessageBox::TakeShown() {
  std::vector<Message> shown;
  shown.swap(shown_);
  return shown;
}

}  // namespace vostrel::gui
