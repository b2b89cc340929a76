/*
 * Converts paths to Qt strings and back, through wide strings on Windows and bytes elsewhere.
 */
#include "gui/QtPaths.h"

#include <QFile>

namespace vostrel::gui {

QString ToQString(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::filesystem::path ToPath(const QString& name) {
#ifdef _WIN32
  return std::filesystem::path(name.toStdWString());
#else
  // Has to mirror decodeName above, or non-ASCII names could change on the round trip.
  return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

}  // namespace vostrel::gui
