/*
 * Turns what the scripted boxes and pickers did into text that is empty when all went as planned
 * and otherwise says what is wrong. Messages are compared through the one-line form Describe gives
 * them, so the failure report shows exactly the text that was compared. Leftover answers and picks
 * are counted by the box and picker classes and only read here.
 */
#include "Scripted.h"

#include "gui/FileDialog.h"
#include "gui/MessageBox.h"

namespace vostrel::gui::test {

namespace {

QString Describe(const Message& m) {
  QString lines = QString::fromStdString(m.Text());
  // Title and text go in through one arg call, which does not search inserted text for place
  // markers, so a "%5" within the title stays as it is.
  return QStringLiteral("icon %1, buttons %2, default %3, title \"%4\", text \"%5\"")
      .arg(static_cast<int>(m.Icon))
      .arg(static_cast<int>(m.Buttons))
      .arg(m.DefaultButton)
      .arg(QString::fromStdString(m.Title), lines.replace(QStringLiteral("\r\n"), QStringLiteral("|")));
}

}  // namespace

Message MakeMessage(MessageIcon icon, MessageButtons buttons, int defaultButton,
                    std::vector<std::string> lines, std::string title) {
  return {.Icon = icon,
          .Buttons = buttons,
          .DefaultButton = defaultButton,
          .Title = std::move(title),
          .Lines = std::move(lines)};
}

QString MessagesMismatch(const std::vector<Message>& shown, const std::vector<Message>& expected) {
  QString report;
  // Runs to the end of the longer list: with 1 message shown and 2 expected, the second pass sets
  // "no message" against the missing one.
  for (std::size_t i = 0; i < std::max(shown.size(), expected.size()); ++i) {
    const QString got = i < shown.size() ? Describe(shown[i]) : QStringLiteral("no message");
    const QString wanted = i < expected.size() ? Describe(expected[i]) : QStringLiteral("no message");
    if (got != wanted)
      report += QStringLiteral("\n  message %1 shown:    %2\n  message %1 expected: %3")
                    .arg(i + 1)
                    .arg(got, wanted);
  }
  if (report.isEmpty()) return {};
  return QStringLiteral("%1 messages shown, %2 expected:").arg(shown.size()).arg(expected.size()) + report;
}

QString UnusedScripts() {
  QStringList left;
  if (const std::size_t answers = MessageBox::UnusedAnswers())
    left << QStringLiteral("%1 scripted answer(s) no box took").arg(answers);
  if (const std::size_t picks = FileDialog::UnusedPicks())
    left << QStringLiteral("%1 scripted pick(s) no picker took").arg(picks);
  return left.join(QStringLiteral("; "));
}

void FailOnMismatch(const QString& mismatch, const char* file, int line) {
  if (mismatch.isEmpty() || QTest::currentTestFailed()) return;
  QTest::qFail(qPrintable(mismatch), file, line);
}

}  // namespace vostrel::gui::test
