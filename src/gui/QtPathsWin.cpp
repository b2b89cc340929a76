#include <QDir>

#include "gui/QtPaths.h"

namespace vostrel::gui {

// Windows names are UTF-16, as QString is: no code page lies between them.
QString ToQString(const std::filesystem::path& path) { return QString::fromStdWString(path.native()); }

// Qt writes every name with forward slashes (the program's own path, a
// dropped file); the engine shows paths to the user, who reads backslashes.
std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QDir::toNativeSeparators(name).toStdWString());
}

std::filesystem::path PathOfLocalUrl(const QUrl& url) { return ToPath(url.toLocalFile()); }

}  // namespace vostrel::gui
