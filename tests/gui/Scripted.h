#pragma once
// What a window test checks about the boxes and pickers it scripts: the
// messages the boxes showed, and that every answer and pick it set up was
// taken.
#include <QString>
#include <QtTest>
#include <string>
#include <vector>

#include "shared/UserInterface.h"

namespace vostrel::gui::test {

// A message from its parts, as the engine builds one.
Message MakeMessage(MessageIcon icon, MessageButtons buttons, int defaultButton,
                    std::vector<std::string> lines, std::string title = "Vostrel");

// Empty when shown holds exactly the expected messages, in order, each
// with its icon, buttons, default button, title and lines; else what
// differs, for the failure report.
QString MessagesMismatch(const std::vector<Message>& shown, const std::vector<Message>& expected);

// Empty when the boxes and pickers took every scripted answer and pick;
// else what is left over. A leftover stands for a box or a picker that
// never came.
QString UnusedScripts();

// Fails the running test with the mismatch, unless the mismatch is empty
// or the test failed already; for places that cannot return, such as a
// rig's destructor.
void FailOnMismatch(const QString& mismatch, const char* file, int line);

}  // namespace vostrel::gui::test

// The running test fails unless shown holds exactly the messages listed in
// braces: VERIFY_MESSAGES(shown, {MakeMessage(...), ...}).
#define VERIFY_MESSAGES(shown, ...)                                                                  \
  do {                                                                                               \
    const QString mismatch_ =                                                                        \
        ::vostrel::gui::test::MessagesMismatch(shown, std::vector<::vostrel::Message>(__VA_ARGS__)); \
    QVERIFY2(mismatch_.isEmpty(), qPrintable(mismatch_));                                            \
  } while (false)
