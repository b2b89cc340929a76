// A file dropped from a file manager comes as a URL with the name's bytes
// percent-encoded; Qt's decoded text of it turns bytes that are no UTF-8
// into U+FFFD, the path taken from it keeps them.
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "GuiTest.h"
#include "gui/QtPaths.h"

namespace vostrel::gui::test {

class QtPathsPosixTest : public QObject {
  Q_OBJECT

 private slots:
  void aDroppedNameKeepsItsBytes() {
    QMimeData dropped;
    dropped.setData(QStringLiteral("text/uri-list"),
                    "file:///tmp/%CA%EB%FE%F7%E8%202008/%D0%BA%D0%BB%D1%8E%D1%87%25.key\r\n"
                    "file:///tmp/a%0Ab.key\r\n");
    const QList<QUrl> urls = dropped.urls();
    QCOMPARE(urls.size(), 2);
    QCOMPARE(PathOfLocalUrl(urls[0]), std::filesystem::path("/tmp/\xCA\xEB\xFE\xF7\xE8 2008/ключ%.key"));
    QCOMPARE(PathOfLocalUrl(urls[1]), std::filesystem::path("/tmp/a\nb.key"));
    QCOMPARE(PathOfLocalUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/Ключи/a b.key"))),
             std::filesystem::path("/tmp/Ключи/a b.key"));
  }
};

VOSTREL_GUI_TEST(QtPathsPosixTest);

}  // namespace vostrel::gui::test

#include "QtPathsPosixTest.moc"
