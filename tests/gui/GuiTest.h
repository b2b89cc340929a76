#pragma once
// The window tests: QtTest classes, all run by one executable under the
// offscreen platform. A test class registers itself with
// VOSTREL_GUI_TEST(Class); message boxes and pickers answer from scripts.
#include <QObject>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

namespace vostrel::gui::test {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& Registry();

// What the process needs before QApplication exists: the windowless
// platform this system's Qt has, and nothing that could wait on a user.
void PrepareTestProcess();

struct Registrar {
  explicit Registrar(TestFactory factory) { Registry().push_back(std::move(factory)); }
};

}  // namespace vostrel::gui::test

#define VOSTREL_GUI_TEST(Class)                                                  \
  static const ::vostrel::gui::test::Registrar Class##Registrar {                \
    [] { return std::unique_ptr<QObject>(std::make_unique<Class>().release()); } \
  }
