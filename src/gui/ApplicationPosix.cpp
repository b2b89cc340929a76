#include <QLibraryInfo>

#include "gui/Application.h"

namespace vostrel::gui {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

// Qt takes the desktop's style (or its own Fusion) by itself.
void UseSystemStyle() {}

}  // namespace vostrel::gui
