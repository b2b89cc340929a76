#pragma once
// A disk that fills up, for the tests, without mounting one: the process's
// file size limit (RLIMIT_FSIZE) makes a write past it take what fits and
// fail with EFBIG, as a full disk takes what fits and fails with ENOSPC.
// The limit binds root as well, where a read-only folder would not, and any
// user may lower it and raise it again up to the hard limit. The signal the
// system sends with the failure (SIGXFSZ) is ignored while the limit holds.
//
// The limit counts for every file the process writes, so a test sets it
// only around the writes it means to fail. POSIX only, like the tests.
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

namespace vostrel::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &savedAction_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the system refused the limit (the test cannot run).
  bool Active() const { return active_; }
  // Frees the space again (before a Retry, say).
  void Lift() {
    if (lifted_) return;
    lifted_ = true;
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
  }

 private:
  rlimit saved_{};
  struct sigaction savedAction_ {};
  bool active_ = false;
  bool lifted_ = false;
};

}  // namespace vostrel::test
