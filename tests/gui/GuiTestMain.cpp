#include <QApplication>

#include "GuiTest.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"

namespace vostrel::gui::test {

std::vector<TestFactory>& Registry() {
  static std::vector<TestFactory> registry;
  return registry;
}

}  // namespace vostrel::gui::test

int main(int argc, char** argv) {
  vostrel::gui::test::PrepareTestProcess();
  QApplication app(argc, argv);
  // No test ever waits on a modal box or picker.
  vostrel::gui::MessageBox::SetScripted(true);
  vostrel::gui::FileDialog::SetScripted(true);
  int failed = 0;
  for (const auto& make : vostrel::gui::test::Registry()) {
    std::unique_ptr<QObject> test = make();
    failed += QTest::qExec(test.get(), argc, argv);
  }
  return failed == 0 ? 0 : 1;
}
