#include "gui/GuiPlatform.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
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

QStringList DateSettingsCommand() {
#ifdef _WIN32
  return {QStringLiteral("rundll32.exe"), QStringLiteral("shell32.dll,Control_RunDLL"),
          QStringLiteral("timedate.cpl")};
#else
  // The settings panels of the common desktops, the one of the running
  // desktop first.
  const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
  const QList<QStringList> gnome = {{"gnome-control-center", "datetime"}};
  const QList<QStringList> kde = {
      {"systemsettings", "kcm_clock"}, {"kcmshell6", "kcm_clock"}, {"kcmshell5", "clock"}};
  const QList<QStringList> other = {
      {"cinnamon-settings", "calendar"}, {"mate-time-admin"}, {"xfce4-datetime-settings"}, {"time-admin"}};
  QList<QStringList> candidates;
  if (desktop.contains("KDE"))
    candidates << kde << gnome;
  else
    candidates << gnome << kde;
  candidates << other;
  for (const QStringList& command : candidates) {
    if (!QStandardPaths::findExecutable(command.front()).isEmpty()) return command;
  }
  return {};
#endif
}

bool GuiPlatform::OpenDateSettings() {
  QStringList command = DateSettingsCommand();
  if (command.isEmpty()) return false;
  const QString program = command.takeFirst();
  return QProcess::startDetached(program, command);
}

}  // namespace vostrel::gui
