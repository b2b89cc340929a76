// clang-format off
// windows.h first: the others take their types from it.
#include <windows.h>
// clang-format on
#include <QByteArray>

#include "GuiTest.h"

namespace vostrel::gui::test {

void PrepareTestProcess() {
  // Qt for Windows has no offscreen platform; the minimal one shows nothing
  // either, and with Windows' fonts the texts have their true widths. (To
  // watch the tests on the windows platform: -platform windows.)
  qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
  // Messages go to the test's output, not to a debugger, even without a
  // console; and a crash ends the test instead of waiting in a box.
  qputenv("QT_FORCE_STDERR_LOGGING", "1");
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

}  // namespace vostrel::gui::test
