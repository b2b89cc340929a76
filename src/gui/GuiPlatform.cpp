#include "gui/GuiPlatform.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

#include "gui/QtPaths.h"

namespace vostrel::gui {

GuiPlatform::GuiPlatform() : SystemPlatform(ToPath(QCoreApplication::applicationFilePath())) {}

void GuiPlatform::ShellOpen(const std::filesystem::path& target) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(target)));
}

void GuiPlatform::OpenLink(const std::string& url) { QDesktopServices::openUrl(QUrl(Q(url))); }

void GuiPlatform::SetClipboardText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(Q(text));
}

bool GuiPlatform::OpenDateSettings() {
  QStringList command = DateSettingsCommand();
  if (command.isEmpty()) return false;
  const QString program = command.takeFirst();
  return QProcess::startDetached(program, command);
}

}  // namespace vostrel::gui
