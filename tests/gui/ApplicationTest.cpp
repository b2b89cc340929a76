// The program's application-wide settings: Qt's own buttons in Russian.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>

#include "GuiTest.h"
#include "gui/Application.h"

namespace vostrel::gui::test {

// Q_OBJECT in a .cpp file is why the generated .moc is included at the end; Qt Test runs the
// private slots as tests.
class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void qtsOwnButtonsSpeakRussian() {
    // Windows carries the translation inside the program; Linux reads the
    // one installed with Qt.
    if (QDir(QtTranslationsFolder()).entryList({QStringLiteral("qtbase_ru.qm")}).isEmpty())
      QSKIP("Qt's Russian translation is not installed here (Debian: qt6-translations-l10n)");
    QTranslator* texts = InstallTranslations(*QCoreApplication::instance());
    QVERIFY(texts);
    // Runs also when a failed QCOMPARE returns early, so Russian texts do not leak into whatever
    // runs later in this process. Declared before the box, it acts after the box is gone.
    const auto remove = qScopeGuard([texts] {
      QCoreApplication::removeTranslator(texts);
      delete texts;
    });
    // Built after the translator is installed, because standard buttons take their texts as they
    // are created.
    const QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Ok |
                               QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    const std::pair<QDialogButtonBox::StandardButton, QString> expected[] = {
        {QDialogButtonBox::Yes, QStringLiteral("Да")},
        {QDialogButtonBox::No, QStringLiteral("Нет")},
        {QDialogButtonBox::Ok, QStringLiteral("ОК")},
        {QDialogButtonBox::Cancel, QStringLiteral("Отмена")},
        {QDialogButtonBox::Open, QStringLiteral("Открыть")}};
    // Button texts may carry an access-key mark, which is removed from the returned copy before
    // comparing.
    for (const auto& [button, text] : expected)
      QCOMPARE(box.button(button)->text().remove(QLatin1Char('&')), text);
  }
};

VOSTREL_GUI_TEST(ApplicationTest);

}  // namespace vostrel::gui::test

#include "ApplicationTest.moc"
