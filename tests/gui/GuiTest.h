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

struct Registrar {
  explicit Registrar(TestFactory factory) { Registry().push_back(std::move(factory)); }
};

}  // namespace vostrel::gui::test

#define VOSTREL_GUI_TEST(Class)                                                  \
  static const ::vostrel::gui::test::Registrar Class##Registrar {                \
    [] { return std::unique_ptr<QObject>(std::make_unique<Class>().release()); } \
  }
