#include <sys/types.h>

#include <cstdio>
#include <limits>

#include "shared/TextListSpill.h"

namespace vostrel {

// Unnamed where the system allows it (Linux): gone when closed or when the
// process ends, however it ends.
std::FILE* OpenSpillFile() { return std::tmpfile(); }

bool SeekSpillFile(std::FILE* file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace vostrel
