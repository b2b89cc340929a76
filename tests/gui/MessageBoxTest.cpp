// The message box itself, shown but not run modally: every line whole on a
// small screen, TAB columns, the icon, the buttons, Enter and Esc.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <map>
#include <memory>
#include <optional>

#include "GuiTest.h"
#include "Scripted.h"
#include "app/CommandLine.h"
#include "app/Environment.h"
#include "gui/DialogTexts.h"
#include "gui/MessageBox.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace vostrel::gui::test {

namespace {

// The room a box has on a screen 800 pixels wide, as small as any the main
// window fits on. The tests give it rather than take the test platform's
// screen, which for the Windows build is smaller than any real one.
constexpr int SmallScreenRoom = 800 - 32;

// Builds the box without a parent and shows it without a modal loop, so the caller goes on at once
// and can send keys and read the layout. The caller owns the box, and it goes away at the end of
// the test. The wait matters because QApplication::focusWidget() is only meaningful once the
// window is active; a timeout merely warns, and the checks that depend on focus then fail by
// themselves.
std::unique_ptr<MessageDialog> Shown(const Message& message, int room = SmallScreenRoom) {
  auto dialog = std::make_unique<MessageDialog>(nullptr, message, room);
  dialog->show();
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog.get())) qWarning("the box did not become active");
  return dialog;
}

// The labels of the text by their line, in the order of the line.
std::vector<QLabel*> Labels(const MessageDialog& dialog, const char* name) {
  std::vector<QLabel*> labels;
  for (QLabel* label : dialog.findChildren<QLabel*>(QLatin1String(name))) labels.push_back(label);
  // Callers index the result by line and pair names with values by position, so the order must
  // come from the "line" property and not from the order in which the labels were created.
  std::sort(labels.begin(), labels.end(),
            [](QLabel* a, QLabel* b) { return a->property("line").toInt() < b->property("line").toInt(); });
  return labels;
}

// The engine's messages with TABs, as the user gets them.
Message UsageMessage() {
  vostrel::test::FakeUi ui;
  ShowUsage(ui);
  // The message is returned by value, so it outlives the fake that recorded it. at() throws if
  // nothing was shown.
  return ui.Messages.at(0);
}

// Writes a typical key into the test program's own directory and lets the key reader report on it,
// so the box is tested with the engine's real text and not with a copy that could drift from it.
Message KeyReport() {
  vostrel::test::TestProgram t;
  if (!t.StartWaiting()) qFatal("the test program did not start");
  const std::filesystem::path key = t.Dir / "a.key";
  vostrel::test::WriteKey(key, vostrel::test::TypicalKey(3));
  // Drops whatever was shown up to here, so that at(0) below is the key's report.
  t.Ui.Messages.clear();
  t->KeyReader.ShowKeyInfo(key);
  return t.Ui.Messages.at(0);
}

// Works like KeyReport(): start, forget the earlier messages, then take the first one that the
// report shows.
Message EnvironmentReport() {
  vostrel::test::TestProgram t;
  if (!t.StartWaiting()) qFatal("the test program did not start");
  t.Ui.Messages.clear();
  ShowEnvironment(t.Ui, t->Run, t->BlackList);
  return t.Ui.Messages.at(0);
}

}  // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data", or just once if
// there is none. A failed QVERIFY or QCOMPARE returns from the slot at once, so later lines may
// rely on what earlier ones checked.
class MessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void everyLineStandsWholeOnASmallScreen_data() {
    QTest::addColumn<QStringList>("lines");
    // The empty third line counts too: four lines in must give four labels out.
    QTest::newRow("clock behind the list")
        << QStringList{QStringLiteral("Текущая системная дата меньше чем дата используемого черного списка."),
                       QStringLiteral("Вероятнее всего системная дата настроена неправильно."), QString(),
                       QStringLiteral("Хотите настроить системную дату?")};
    QTest::newRow("unsigning, first question")
        << QStringList{QStringLiteral("Эта функция позволит Вам создать неподписанную копию ключа."),
                       QStringLiteral("Прежде чем использовать ее, прочтите соответствующий раздел справки."),
                       QStringLiteral("Открыть справку по этой функции?")};
    QTest::newRow("unsigned copy over its key")
        << QStringList{QStringLiteral("Вы пытаетесь сохранить неподписанный ключ поверх оригинального."),
                       QStringLiteral("Выберите другое имя файла для неподписанной копии ключа.")};
  }
  void everyLineStandsWholeOnASmallScreen() {
    QFETCH(QStringList, lines);
    std::vector<std::string> text;
    for (const QString& line : lines) text.push_back(line.toStdString());
    auto dialog = Shown(MakeMessage(MessageIcon::Warning, MessageButtons::YesNo, 1, text));

    const std::vector<QLabel*> shown = Labels(*dialog, "lblMessageLine");
    // An exact count catches both a dropped empty line and two lines merged into one label.
    QCOMPARE(shown.size(), static_cast<std::size_t>(lines.size()));
    for (QLabel* label : shown) {
      const QFontMetrics metrics = label->fontMetrics();
      // Measured with the label's own font, so the check holds whatever font the platform picks. A
      // narrower label would cut its text off or wrap it.
      QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(label->text()));
      // Two rows of text need at least twice the line spacing, so a smaller height means that the
      // line did not wrap. With a spacing of 16 pixels, for example, the label must stay below 32.
      QVERIFY2(label->height() < 2 * metrics.lineSpacing(), qPrintable(label->text()));
    }
    QVERIFY(dialog->width() <= SmallScreenRoom);
  }

  void aLineLongerThanTheScreenBreaksAtItsBlanks() {
    const std::string word = "папка_с_очень_длинным_именем ";
    // size() counts UTF-8 bytes, and a Cyrillic letter takes two. The word has 24 letters, 4
    // underscores and a blank, 53 bytes in all, so the loop stops after 76 words at 4028 bytes,
    // which is 2204 characters.
    std::string line;
    while (line.size() < 4000) line += word;
    // On the test platform's own screen, as the program shows its boxes.
    auto dialog =
        Shown(MakeMessage(MessageIcon::Information, MessageButtons::Ok, 1, {"Короткая строка.", line}), 0);
    QVERIFY(dialog->width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
    // The width alone would also be right for a line that was cut off, so the long line, second in
    // the box, must be set to wrap as well.
    QVERIFY(Labels(*dialog, "lblMessageLine").at(1)->wordWrap());
  }

  void tabLinesLineUpTheirValuesInBlocks_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("usage message") << 0;
    QTest::newRow("key report") << 1;
    QTest::newRow("environment") << 2;
  }
  void tabLinesLineUpTheirValuesInBlocks() {
    QFETCH(int, which);
    const Message message = which == 0 ? UsageMessage() : which == 1 ? KeyReport() : EnvironmentReport();
    auto dialog = Shown(message);
    const std::vector<QLabel*> names = Labels(*dialog, "lblMessageName");
    const std::vector<QLabel*> values = Labels(*dialog, "lblMessageValue");
    // Without names the loop below would check nothing and still pass.
    QVERIFY(!names.empty());
    // From here on names[i] and values[i] are taken as the two halves of one line.
    QCOMPARE(names.size(), values.size());

    // Blocks of lines that follow each other.
    std::size_t first = 0;
    int blocks = 0;
    while (first < names.size()) {
      std::size_t end = first + 1;
      while (end < names.size() &&
             names[end]->property("line").toInt() == names[end - 1]->property("line").toInt() + 1)
        ++end;
      int widest = 0;
      // The size hint is the width the text asks for; width() could include space that the layout
      // added.
      for (std::size_t i = first; i < end; ++i) widest = std::max(widest, names[i]->sizeHint().width());
      // Each value starts the same few pixels after the block's longest
      // name, however wide the lines without TABs around it are.
      for (std::size_t i = first; i < end; ++i) {
        QCOMPARE(names[i]->x(), names[first]->x());
        QCOMPARE(values[i]->x(), names[first]->x() + widest + MessageDialog::ColumnGap);
        QVERIFY(values[i]->width() >= values[i]->fontMetrics().horizontalAdvance(values[i]->text()));
        QCOMPARE(values[i]->y(), names[i]->y());
      }
      first = end;
      ++blocks;
    }
    if (which == 0) {
      // "targetdir" and "?": one block, right after the longer name.
      QCOMPARE(blocks, 1);
      QCOMPARE(values[0]->text(), QStringLiteral("- искать ключи в указанной папке"));
      // The first name is the longer of the two, so its own size hint is the block's widest and
      // the gap can be checked without the loop's result.
      QCOMPARE(values[0]->x() - (names[0]->x() + names[0]->sizeHint().width()), MessageDialog::ColumnGap);
    }
  }

  void iconButtonsDefaultAndEsc_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<int>("escape");  // the answer of Esc; -1: Esc does nothing
    // The enums travel as int because the columns are declared so. The captions must be listed in
    // the order of the buttons from left to right, and defaultButton counts from 1: 2 in a Yes/No
    // box means No.
    auto row = [](const char* what, MessageButtons buttons, int defaultButton, QStringList captions,
                  int escape) {
      QTest::newRow(what) << static_cast<int>(buttons) << defaultButton << captions << escape;
    };
    row("OK", MessageButtons::Ok, 1, {QStringLiteral("ОК")}, static_cast<int>(MessageAnswer::Ok));
    row("OK Cancel", MessageButtons::OkCancel, 1, {QStringLiteral("ОК"), QStringLiteral("Отмена")},
        static_cast<int>(MessageAnswer::Cancel));
    row("Yes No, No first", MessageButtons::YesNo, 2, {QStringLiteral("Да"), QStringLiteral("Нет")},
        static_cast<int>(MessageAnswer::No));
    row("Yes No Cancel", MessageButtons::YesNoCancel, 1,
        {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")},
        static_cast<int>(MessageAnswer::Cancel));
    // None of these three answers means cancel, so Esc has nothing to stand for.
    row("Abort Retry Ignore", MessageButtons::AbortRetryIgnore, 2,
        {QStringLiteral("Прервать"), QStringLiteral("Повтор"), QStringLiteral("Пропустить")}, -1);
    row("Retry Cancel", MessageButtons::RetryCancel, 1, {QStringLiteral("Повтор"), QStringLiteral("Отмена")},
        static_cast<int>(MessageAnswer::Cancel));
  }
  void iconButtonsDefaultAndEsc() {
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(QStringList, captions);
    QFETCH(int, escape);
    const Message message =
        MakeMessage(MessageIcon::Question, static_cast<MessageButtons>(buttons), defaultButton, {"Вопрос?"});
    auto dialog = Shown(message);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Vostrel"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The close box is offered exactly when Esc has an answer.
    QCOMPARE(bool(dialog->windowFlags() & Qt::WindowCloseButtonHint), escape >= 0);
    // Equal minimum and maximum sizes mean that the user can't resize the box.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    const QPixmap icon = dialog->findChild<QLabel*>(QStringLiteral("lblMessageIcon"))->pixmap();
    const QIcon question =
        dialog->style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, dialog.get());
    // Pixmaps have no useful equality, so the images are compared. The expected one is asked for
    // in the logical size of the one shown, so that both come out alike on a scaled screen.
    QCOMPARE(icon.toImage(), question.pixmap(icon.deviceIndependentSize().toSize()).toImage());

    // The buttons in the order named, left to right.
    QStringList shown;
    std::vector<QPushButton*> row;
    for (MessageAnswer a : ButtonAnswers(message.Buttons)) row.push_back(dialog->Button(a));
    for (std::size_t i = 0; i < row.size(); ++i) {
      shown << row[i]->text();
      if (i > 0) QVERIFY(row[i]->x() > row[i - 1]->x());
    }
    QCOMPARE(shown, captions);
    QPushButton* preferred = dialog->Button(message.DefaultAnswer());
    QVERIFY(preferred->isDefault());
    QCOMPARE(QApplication::focusWidget(), preferred);

    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    if (escape < 0) {
      // Neither Esc nor the close box ends a box that has no way out.
      QVERIFY(dialog->isVisible());
      // close() takes the same way as the window's close box, and the dialog has to refuse it.
      dialog->close();
      QVERIFY(dialog->isVisible());
      // A real answer must still end the box after both refusals.
      preferred->click();
      QCOMPARE(dialog->Answer(), message.DefaultAnswer());
    } else {
      QVERIFY(!dialog->isVisible());
      QCOMPARE(static_cast<int>(dialog->Answer()), escape);
    }
  }

  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("backTabs");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("on No, the default") << 0 << int(Qt::Key_Return) << int(MessageAnswer::No);
    QTest::newRow("on No, keypad Enter") << 0 << int(Qt::Key_Enter) << int(MessageAnswer::No);
    // No is the default and has the focus at first, so one step back lands on Yes. Enter must then
    // answer Yes although the message's default is still No.
    QTest::newRow("on Yes after Shift+Tab") << 1 << int(Qt::Key_Return) << int(MessageAnswer::Yes);
    QTest::newRow("on Yes, keypad Enter") << 1 << int(Qt::Key_Enter) << int(MessageAnswer::Yes);
  }
  void enterPressesTheFocusedButton() {
    QFETCH(int, backTabs);
    QFETCH(int, key);
    QFETCH(int, answer);
    auto dialog = Shown(MakeMessage(MessageIcon::Warning, MessageButtons::YesNo, 2, {"Прервать?"}));
    QPushButton* yes = dialog->Button(MessageAnswer::Yes);
    QPushButton* no = dialog->Button(MessageAnswer::No);
    // The key goes to whichever widget has the focus at that moment, as real typing would. With
    // zero steps the focus stays where the box put it.
    for (int i = 0; i < backTabs; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QPushButton* focused = backTabs ? yes : no;
    QCOMPARE(QApplication::focusWidget(), focused);
    // The focused button is the one Enter presses, and looks it.
    QVERIFY(LookOf(focused) == (ButtonLook{true, true}));
    // The other button must have lost the look, or two buttons would seem to answer to Enter.
    QVERIFY(LookOf(focused == yes ? no : yes) == ButtonLook{});
    QTest::keyClick(focused, Qt::Key(key));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(int(dialog->Answer()), answer);
  }

  void ctrlCCopiesTheWholeBox() {
    auto dialog =
        Shown(MakeMessage(MessageIcon::Error, MessageButtons::Ok, 1, {"Файл не является ключом.", "<нет>"}));
    // Sent to the dialog itself, so copying does not depend on which button has the focus.
    QTest::keyClick(dialog.get(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QVERIFY(copied.contains(QStringLiteral("Vostrel\n")));
    // Both lines must follow each other directly, each with its own line end.
    QVERIFY(copied.contains(QStringLiteral("Файл не является ключом.\n<нет>\n")));
    QVERIFY(copied.contains(QStringLiteral("ОК")));
    // Plain text, never markup.
    QCOMPARE(Labels(*dialog, "lblMessageLine").at(1)->text(), QStringLiteral("<нет>"));
  }
};

// Stands outside the class because the test class must be complete here.
VOSTREL_GUI_TEST(MessageBoxTest);

}  // namespace vostrel::gui::test

#include "MessageBoxTest.moc"
