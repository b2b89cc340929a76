#pragma once
// The terminal as the engine's user: messages go to stderr as their lines,
// a question is answered without asking (its default button, or Yes with
// --yes; a copy error is always skipped so a batch run finishes), progress
// is drawn on one terminal line.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/WindowTexts.h"
#include "shared/UserInterface.h"

namespace vostrel {
struct Program;
}

namespace vostrel::cli {

class CliUi : public UserInterface {
 public:
  CliUi(bool answerYes, bool showProgress) : answerYes_(answerYes), showProgress_(showProgress) {}
  void Attach(Program* program) { program_ = program; }

  MessageAnswer ShowMessage(const Message& message) override;
  void SetGuiState(GuiState state, std::int32_t keysFound) override;
  void RefreshProgress(std::int32_t count, std::int32_t total) override;
  void Yield() override { Poll(); }
  void ForceUnload() override {}
  void SettingsToGUI() override {}

  // Errors, warnings and copy failures shown: the command then exits with 2.
  // The run's closing messages are its result, not warnings, whatever their
  // icon ("Никаких изменений..." when nothing was to be copied).
  int Problems() const { return problems_; }
  // Messages of the finished run that were kept off stderr (the "~" note
  // and the summary): the sort command prints them as its result.
  const std::vector<Message>& FinishedMessages() const { return finished_; }
  // Clears the progress line before other output.
  void EndProgress();

 private:
  void Poll();
  void DrawProgress(const std::string& text);

  bool answerYes_;
  bool showProgress_;
  Program* program_ = nullptr;
  GuiState state_ = GuiState::GuiLoading;
  int problems_ = 0;
  std::vector<Message> finished_;
  PercentDisplay percent_;
  std::chrono::steady_clock::time_point lastDraw_{};
  bool lineShown_ = false;
};

}  // namespace vostrel::cli
