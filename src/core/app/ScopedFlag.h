#pragma once
// The windows' event guards: a flag such as DropReady or AllowOptionEvents
// set for the length of a handler and put back on every way out of it.

namespace vostrel {

// Sets a flag for as long as it lives and then puts back what it was, so
// that nested handlers leave the flag as the outer one expects it.
class [[nodiscard]] ScopedFlag {
 public:
  ScopedFlag(bool& flag, bool value) : flag_(flag), before_(flag) { flag_ = value; }
  ~ScopedFlag() { flag_ = before_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
  bool before_;
};

}  // namespace vostrel
