#pragma once
// The one crossing between Qt's file names and the engine's paths. On
// Windows both are UTF-16 and nothing is lost. On Linux Qt decodes a name
// as UTF-8 and turns bytes that are no UTF-8 into U+FFFD, so a QString
// holds such a name only lossily: the engine keeps its paths, and a path
// comes from Qt's texts only where Qt has nothing better.
#include <QString>
#include <QUrl>
#include <filesystem>
#include <string>

namespace vostrel::gui {

QString ToQString(const std::filesystem::path& path);
std::filesystem::path ToPath(const QString& name);
// A local file's URL (a drop) as a path: its own bytes on Linux, where the
// URL carries them percent-encoded and its decoded text would not.
std::filesystem::path PathOfLocalUrl(const QUrl& url);

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string U8(const QString& text) { return text.toStdString(); }

}  // namespace vostrel::gui
