#include "CliUi.h"

#include <iostream>

#include "app/Program.h"

namespace vostrel::cli {

std::atomic<bool> Interrupted{false};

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
  // The run's closing messages (the "~" note and the summary) are the sort
  // command's result: it prints them on stdout itself.
  bool quiet = state_ == GuiState::GuiFinished && message.Icon != MessageIcon::Error &&
               message.Buttons != MessageButtons::AbortRetryIgnore;
  if (quiet) finished_.push_back(message);
  if (!quiet)
    for (const std::string& line : message.Lines) std::cerr << line << '\n';
  MessageAnswer answer = message.DefaultAnswer();
  if (message.Buttons == MessageButtons::AbortRetryIgnore) {
    answer = MessageAnswer::Ignore;
    ++errors_;
  } else if (message.Icon == MessageIcon::Error) {
    ++errors_;
  }
  if (answerYes_ &&
      (message.Buttons == MessageButtons::YesNo || message.Buttons == MessageButtons::YesNoCancel))
    answer = MessageAnswer::Yes;
  if (!quiet && message.Buttons != MessageButtons::Ok) std::cerr << "> " << AnswerText(answer) << '\n';
  std::cerr.flush();
  return answer;
}

void CliUi::SetGuiState(GuiState state) {
  state_ = state;
  if (state == GuiState::GuiSearching || state == GuiState::GuiReading || state == GuiState::GuiDuplicates ||
      state == GuiState::GuiCopying) {
    lastDraw_ = {};
    RefreshProgress(0);
  } else {
    Poll();
  }
}

void CliUi::RefreshProgress(std::int32_t count) {
  Poll();
  if (!showProgress_ || program_ == nullptr) return;
  auto now = std::chrono::steady_clock::now();
  if (lastDraw_ != std::chrono::steady_clock::time_point{} &&
      now - lastDraw_ < std::chrono::milliseconds(100))
    return;
  lastDraw_ = now;
  const SortingRun& run = program_->Run;
  std::string text;
  switch (state_) {
    case GuiState::GuiSearching: text = StateLabel(state_, run.KeysFound, run.FilesSeen); break;
    case GuiState::GuiReading: text = WithoutAccessKey(percent_.Caption(state_, count, run.KeysFound)); break;
    case GuiState::GuiDuplicates:
    case GuiState::GuiCopying:
      text = WithoutAccessKey(percent_.Caption(state_, count, run.KeyPaths.Count()));
      break;
    default: return;
  }
  DrawProgress(text);
}

void CliUi::Poll() {
  // Ctrl+C is the terminal's way of closing the window: the run stops at
  // its next progress step and starts no further pass.
  if (Interrupted.load() && program_ != nullptr) {
    program_->StopRequested = true;
    program_->MainWindowClosing = true;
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
