#include <QFile>

#include "gui/QtPaths.h"

namespace vostrel::gui {

// Linux names are bytes; Qt decodes and encodes them as the file system
// does, so a name that is no valid text still comes back byte for byte.
QString ToQString(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace vostrel::gui
