/*
 * Picks Qt's offscreen platform; must run before the application object exists.
 */
#include <QByteArray>

#include "GuiTest.h"

namespace vostrel::gui::test {

void PrepareTestProcess() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

}  // namespace vostrel::gui::test
