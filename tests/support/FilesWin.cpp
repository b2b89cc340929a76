#include "support/FilesWin.h"

#include "support/Files.h"

namespace vostrel::test {

bool UnnamedFilesIn(const std::filesystem::path&) { return false; }

bool KilledWritersMayLeaveTemporaryFiles() { return UnderWine(); }

}  // namespace vostrel::test
