/*
 * Gives the Russian caption for one message answer through a plain switch; a value outside the
 * listed answers falls through to an empty string, not to an error.
 */
#include "gui/DialogTexts.h"

namespace vostrel::gui {

QString ButtonText(MessageAnswer button) {
  switch (button) {
    case MessageAnswer::Ok: return QStringLiteral("ОК");
    case MessageAnswer::Cancel: return QStringLiteral("Отмена");
    case MessageAnswer::Yes: return QStringLiteral("Да");
    case MessageAnswer::No: return QStringLiteral("Нет");
    case MessageAnswer::Abort: return QStringLiteral("Прервать");
    case MessageAnswer::Retry: return QStringLiteral("Повтор");
    case MessageAnswer::Ignore: return QStringLiteral("Пропустить");
  }
  return {};
}

}  // namespace vostrel::gui
