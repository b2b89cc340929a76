#include "gui/MessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "gui/DialogTexts.h"

namespace vostrel::gui {

bool MessageBox::scripted_ = false;
std::deque<MessageAnswer> MessageBox::answers_;
std::vector<Message> MessageBox::shown_;

QStyle::StandardPixmap MessageDialog::IconOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QStyle::SP_MessageBoxInformation;
    case MessageIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Error: return QStyle::SP_MessageBoxCritical;
    case MessageIcon::None: break;
  }
  return QStyle::SP_CustomBase;
}

namespace {

const char* ButtonName(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Ok: return "cmdOK";
    case MessageAnswer::Cancel: return "cmdCancel";
    case MessageAnswer::Yes: return "cmdYes";
    case MessageAnswer::No: return "cmdNo";
    case MessageAnswer::Abort: return "cmdAbort";
    case MessageAnswer::Retry: return "cmdRetry";
    case MessageAnswer::Ignore: return "cmdIgnore";
  }
  return "cmdOK";
}

// Esc and the close box give Cancel where there is one, No in a Yes/No box
// and OK in a box with OK alone. A box with Abort, Retry and Ignore cannot
// be dismissed: a stray Esc must not abort a sorting run.
std::optional<MessageAnswer> EscapeAnswer(const std::vector<MessageAnswer>& answers) {
  auto has = [&](MessageAnswer a) { return std::find(answers.begin(), answers.end(), a) != answers.end(); };
  if (has(MessageAnswer::Abort)) return std::nullopt;
  if (has(MessageAnswer::Cancel)) return MessageAnswer::Cancel;
  if (has(MessageAnswer::No)) return MessageAnswer::No;
  if (answers.size() == 1) return answers.front();
  return std::nullopt;
}

}  // namespace

MessageDialog::MessageDialog(QWidget* parent, const Message& message, int room)
    : QDialog(parent), message_(message), answer_(message.DefaultAnswer()) {
  const std::vector<MessageAnswer> answers = ButtonAnswers(message.Buttons);
  const std::optional<MessageAnswer> escape = EscapeAnswer(answers);
  if (escape) answer_ = *escape;
  // A fixed box: no maximise button, and a close box only where Esc works.
  Qt::WindowFlags flags =
      Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (escape) flags |= Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
  setObjectName(QStringLiteral("frmMessage"));
  setWindowTitle(QString::fromStdString(message.Title));
  setAccessibleName(windowTitle());

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("lblMessageIcon"));
  // The icons of the system's own boxes, as the style draws them.
  if (message.Icon != MessageIcon::None) {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(IconOf(message.Icon), nullptr, this).pixmap(QSize(size, size)));
  }
  icon->setVisible(message.Icon != MessageIcon::None);

  auto* text = new QWidget(this);
  text->setObjectName(QStringLiteral("txtMessage"));
  auto* column = new QVBoxLayout(text);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The box's text in the font the desktop gives message boxes.
  text->setFont(QApplication::font("QMessageBoxLabel"));
  BuildText(QString::fromStdString(message.Text()));

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  int buttonWidth = 75;
  for (MessageAnswer a : answers) {
    auto* button = new QPushButton(ButtonText(a), this);
    button->setObjectName(QLatin1String(ButtonName(a)));
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, [this, a] {
      answer_ = a;
      accept();
    });
    buttons_[a] = button;
    buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    buttonRow->addWidget(button);
  }
  for (auto& [a, button] : buttons_) button->setMinimumWidth(buttonWidth);
  QPushButton* preferred = buttons_.at(message.DefaultAnswer());
  preferred->setDefault(true);
  preferred->setFocus();

  auto* layout = new QGridLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setHorizontalSpacing(16);
  layout->setVerticalSpacing(16);
  layout->addWidget(icon, 0, 0, Qt::AlignTop);
  layout->addWidget(text, 0, 1, Qt::AlignTop | Qt::AlignLeft);
  layout->addLayout(buttonRow, 1, 0, 1, 2);
  if (message.Icon == MessageIcon::None) layout->setColumnMinimumWidth(0, 0);
  WrapWhereTooWide(room);
}

QLabel* MessageDialog::LineLabel(const QString& text, const char* name, int line) {
  auto* label = new QLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setProperty("line", line);
  // Never rich text: a value such as "<нет>" is shown as it is.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  // A path or a key's value can be selected and copied.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lines_.push_back(label);
  return label;
}

void MessageDialog::BuildText(const QString& text) {
  QWidget* box = findChild<QWidget*>(QStringLiteral("txtMessage"));
  auto* column = static_cast<QVBoxLayout*>(box->layout());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  const QChar tab = QLatin1Char('\t');
  for (int i = 0; i < lines.size();) {
    if (!lines[i].contains(tab)) {
      QLabel* label = LineLabel(lines[i], "lblMessageLine", i);
      column->addWidget(label);
      // An empty line keeps the height of a line.
      label->setMinimumHeight(QFontMetrics(box->font()).height());
      ++i;
      continue;
    }
    // Lines with TABs that follow each other share their columns. The TAB
    // counts were chosen for the wide tab stops of another system's boxes:
    // here the name is what stands before the first TAB and the value the
    // rest, and a line without a TAB stands outside the columns.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(ColumnGap);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    for (int row = 0; i < lines.size() && lines[i].contains(tab); ++i, ++row) {
      const qsizetype at = lines[i].indexOf(tab);
      grid->addWidget(LineLabel(lines[i].left(at), "lblMessageName", i), row, 0);
      grid->addWidget(LineLabel(lines[i].mid(at).remove(tab), "lblMessageValue", i), row, 1);
    }
    column->addLayout(grid);
  }
}

void MessageDialog::WrapWhereTooWide(int room) {
  if (room <= 0) {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Room for the frame the window manager adds.
    room = screen->availableGeometry().width() - 32;
  }
  const int width = sizeHint().width();
  if (width <= room) return;
  // Only a line longer than any screen (a deep path) gets here; it breaks
  // at its blanks rather than running off the screen.
  QWidget* text = findChild<QWidget*>(QStringLiteral("txtMessage"));
  text->setMaximumWidth(std::max(100, text->sizeHint().width() - (width - room)));
  for (QLabel* label : lines_) label->setWordWrap(true);
}

QPushButton* MessageDialog::Button(MessageAnswer answer) const {
  auto found = buttons_.find(answer);
  return found == buttons_.end() ? nullptr : found->second;
}

void MessageDialog::reject() {
  const std::optional<MessageAnswer> escape = EscapeAnswer(ButtonAnswers(message_.Buttons));
  if (!escape) return;
  answer_ = *escape;
  QDialog::reject();
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  // As the system's boxes do: Ctrl+C copies the title, the text and the
  // buttons, for a report or a question to support.
  if (event->matches(QKeySequence::Copy)) {
    const QString rule = QStringLiteral("---------------------------\n");
    QString buttons;
    for (MessageAnswer a : ButtonAnswers(message_.Buttons)) buttons += ButtonText(a) + QStringLiteral("   ");
    QString text =
        QString::fromStdString(message_.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QApplication::clipboard()->setText(rule + windowTitle() + QLatin1Char('\n') + rule + text +
                                       QLatin1Char('\n') + rule + buttons + QLatin1Char('\n') + rule);
    return;
  }
  QDialog::keyPressEvent(event);
}

void MessageDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Screen readers read an alert's text at once, as they do a system box.
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

MessageAnswer MessageBox::Show(QWidget* parent, const Message& message) {
  if (scripted_) {
    shown_.push_back(message);
    if (answers_.empty()) return message.DefaultAnswer();
    MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  MessageDialog box(parent ? parent : QApplication::activeWindow(), message);
  box.exec();
  return box.Answer();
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

std::size_t MessageBox::UnusedAnswers() { return answers_.size(); }

}  // namespace vostrel::gui
