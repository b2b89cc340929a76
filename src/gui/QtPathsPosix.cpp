#include <QFile>

#include "gui/QtPaths.h"

namespace vostrel::gui {

// Linux names are bytes; a name that is no valid UTF-8 comes back from Qt
// with U+FFFD in place of those bytes.
QString ToQString(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

std::filesystem::path PathOfLocalUrl(const QUrl& url) {
  // A file on another host: Qt's own spelling of it.
  if (!url.host().isEmpty()) return ToPath(url.toLocalFile());
  return std::filesystem::path(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

}  // namespace vostrel::gui
