#include <QByteArray>
#include <QList>
#include <QStandardPaths>

#include "gui/GuiPlatform.h"

namespace vostrel::gui {

QStringList DateSettingsCommand() {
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
}

}  // namespace vostrel::gui
