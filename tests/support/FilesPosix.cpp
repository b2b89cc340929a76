#include <fcntl.h>
#include <unistd.h>

#include "support/Files.h"

namespace vostrel::test {

bool UnnamedFilesIn(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

bool KilledWritersMayLeaveTemporaryFiles() { return false; }

}  // namespace vostrel::test
