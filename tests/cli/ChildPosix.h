#pragma once
// What the POSIX tests ask of a child beyond the shared start.
#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "CliFixture.h"

namespace vostrel::test {

struct PosixLimits {
  // As root, run as the user nobody, so that permissions bite; a no-op for
  // other users, whom they bite already.
  bool Unprivileged = false;
  // A disk that takes only this many bytes per file; 0: no limit.
  std::size_t FileSizeLimit = 0;
  // Signals the child starts with ignored, as nohup leaves SIGHUP.
  std::vector<int> IgnoredSignals;
};

How WithLimits(const PosixLimits& limits);

pid_t PidOf(Child& child);

}  // namespace vostrel::test
