#pragma once
// The window tests: QtTest classes, all run by one executable under the
// offscreen platform. A test class registers itself with
// VOSTREL_GUI_TEST(Class); message boxes and pickers answer from scripts.
#include <QObject>
#include <QPushButton>
#include <QStyleOptionButton>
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

// How the style is asked to draw a push button: as the one Enter presses,
// and with the focus.
struct ButtonLook {
  bool Default = false;
  bool Focus = false;
  bool operator==(const ButtonLook&) const = default;
};
inline ButtonLook LookOf(const QPushButton* button) {
  // The button's own description for the style, which it keeps to itself.
  struct Peek : QPushButton {
    using QPushButton::initStyleOption;
  };
  void (QPushButton::*describe)(QStyleOptionButton*) const = &Peek::initStyleOption;
  QStyleOptionButton option;
  (button->*describe)(&option);
  return {bool(option.features & QStyleOptionButton::DefaultButton),
          bool(option.state & QStyle::State_HasFocus)};
}

}  // namespace vostrel::gui::test

#define VOSTREL_GUI_TEST(Class)                                                  \
  static const ::vostrel::gui::test::Registrar Class##Registrar {                \
    [] { return std::unique_ptr<QObject>(std::make_unique<Class>().release()); } \
  }
