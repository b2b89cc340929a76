#include "CliUi.h"

#include <iostream>

#include "CliPlatform.h"
#include "app/Program.h"

namespace vostrel::cli {

namespace {

const char* AnswerText(MessageAnswer a) {
  switch (a) {
    case MessageAnswer::Ok: return "ОК";
    case MessageAnswer::Cancel: return "Отмена";
    case MessageAnswer::Yes: return "Да";
    case MessageAnswer::No: return "Нет";
    case MessageAnswer::Abort: return "Прервать";
    case MessageAnswer::Retry: return "Повторить";
    case MessageAnswer::Ignore: return "Пропустить";
  }
  return "";
}

}  // namespace

MessageAnswer CliUi::ShowMessage(const Message& message) {
  EndProgress();
  // The log has just named this failure and skipped it; the question after
  // it (the copy into the folder that could not be made) gets the same
  // answer unprinted, so each failure appears and counts once.
  if (message.FollowUp && message.Buttons == MessageButtons::AbortRetryIgnore) return MessageAnswer::Ignore;
  // The run's closing messages (the "~" note and the summary) are the sort
  // command's result: it prints them on stdout itself.
  bool quiet = state_ == GuiState::GuiFinished && message.Icon != MessageIcon::Error &&
               message.Buttons != MessageButtons::AbortRetryIgnore;
  if (quiet) finished_.push_back(message);
  if (!quiet)
    for (const std::string& line : message.Lines) std::cerr << line << '\n';
  MessageAnswer answer = message.DefaultAnswer();
  if (message.Buttons == MessageButtons::AbortRetryIgnore) answer = MessageAnswer::Ignore;
  if (!quiet && (message.Buttons == MessageButtons::AbortRetryIgnore || message.Icon == MessageIcon::Error ||
                 message.Icon == MessageIcon::Warning))
    ++problems_;
  if (answerYes_ &&
      (message.Buttons == MessageButtons::YesNo || message.Buttons == MessageButtons::YesNoCancel))
    answer = MessageAnswer::Yes;
  if (!quiet && message.Buttons != MessageButtons::Ok) std::cerr << "> " << AnswerText(answer) << '\n';
  std::cerr.flush();
  return answer;
}

void CliUi::SetGuiState(GuiState state, std::int32_t keysFound) {
  state_ = state;
  // The passes after reading learn their total with their first step.
  if (state == GuiState::GuiSearching || state == GuiState::GuiReading) {
    lastDraw_ = {};
    RefreshProgress(0, state == GuiState::GuiReading ? keysFound : 0);
  }
}

void CliUi::RefreshProgress(std::int32_t count, std::int32_t total) {
  if (!showProgress_) return;
  auto now = std::chrono::steady_clock::now();
  if (lastDraw_ != std::chrono::steady_clock::time_point{} &&
      now - lastDraw_ < std::chrono::milliseconds(100))
    return;
  lastDraw_ = now;
  std::string text;
  switch (state_) {
    case GuiState::GuiSearching: text = StateLabel(state_, count, total); break;
    case GuiState::GuiReading:
    case GuiState::GuiDuplicates:
    case GuiState::GuiCopying: text = WithoutAccessKey(percent_.Caption(state_, count, total)); break;
    default: return;
  }
  DrawProgress(text);
}

void CliUi::Poll() {
  // Ctrl+C is the terminal's way of closing the window: the run stops at
  // its next progress step and starts no further pass.
  if (Interrupted.load() && program_ != nullptr) {
    program_->Progress.StopRequested = true;
    program_->Progress.MainWindowClosing = true;
  }
}

void CliUi::DrawProgress(const std::string& text) {
  std::cerr << "\r\033[K" << text;
  std::cerr.flush();
  lineShown_ = true;
}

void CliUi::EndProgress() {
  if (!lineShown_) return;
  std::cerr << "\r\033[K";
  std::cerr.flush();
  lineShown_ = false;
}

}  // namespace vostrel::cli
