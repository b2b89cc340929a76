#pragma once
// The one crossing between Qt's file names and the engine's paths. Qt
// encodes and decodes names the way the file system stores them, so a
// picked file reaches the engine by its true bytes.
#include <QString>
#include <filesystem>
#include <string>

namespace vostrel::gui {

QString ToQString(const std::filesystem::path& path);
std::filesystem::path ToPath(const QString& name);

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
inline std::string U8(const QString& text) { return text.toStdString(); }

}  // namespace vostrel::gui
