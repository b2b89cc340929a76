#pragma once
// Large deterministic key folders for timing the sorting run.
#include <filesystem>

namespace vostrel::test {

// Writes count files below dir: 100 per folder, two levels deep, 1-6 KB;
// about 20 % exact copies of earlier keys, 3 % files that are no keys, 2 %
// keys of an unknown format. The same count always gives the same bytes.
// Answers the number of files written.
unsigned WriteCorpus(unsigned count, const std::filesystem::path& dir);

}  // namespace vostrel::test
