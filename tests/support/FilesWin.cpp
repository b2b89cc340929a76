#include "support/Files.h"

namespace vostrel::test {

bool UnnamedFilesIn(const std::filesystem::path&) { return false; }

}  // namespace vostrel::test
