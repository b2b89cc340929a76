#pragma once
// The one table of the words on standard buttons. Qt's own boxes would say
// "Yes" and "Cancel"; the program speaks Russian everywhere.
#include <QString>

#include "shared/UserInterface.h"

namespace vostrel::gui {

QString ButtonText(MessageAnswer button);

}  // namespace vostrel::gui
