#pragma once
// What a long operation (a scan, a sorting run) sees of the window: the
// state it enters, the progress it reports and the one signal it polls.
#include <cstdint>

#include "shared/ProgressTick.h"
#include "shared/UserInterface.h"

namespace vostrel {

class Platform;

class Progress {
 public:
  Progress(UserInterface& ui, Platform& platform) : ui_(ui), tick_(platform) {}

  // The only signal the long operations poll; set by the scan's stop
  // question and by closing the window.
  bool StopRequested = false;
  // From the moment the window starts closing: state and progress calls do
  // nothing any more.
  bool MainWindowClosing = false;

  // Both do nothing once the window is closing; otherwise they tell the
  // window and yield to it.
  void SetGuiState(GuiState state, std::int32_t keysFound);
  void RefreshProgress(std::int32_t count, std::int32_t total);
  GuiState CurrentGuiState() const { return state_; }

  // True at most every 100 ms: the moment to report progress and to poll
  // StopRequested.
  bool Tick() { return tick_(); }

 private:
  UserInterface& ui_;
  ProgressTick tick_;
  GuiState state_ = GuiState::GuiLoading;
};

}  // namespace vostrel
