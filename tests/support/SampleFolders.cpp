#include "support/SampleFolders.h"

#include <algorithm>
#include <string>

#include "support/KeyBuilder.h"

namespace vostrel::test {

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  WriteKeyBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A key of 1 to 6 KB: the size picked by seed, but never below what its
// fields need.
void WriteSizedKey(const fs::path& file, KeyFields k, unsigned seed) {
  k.TotalSize = 0;
  std::size_t needed = BuildKey(k).size();
  k.TotalSize = std::max<std::size_t>(needed, 1024 + (seed * 977u) % 5120);
  WriteKey(file, k);
}

}  // namespace

unsigned WriteCorpus(unsigned count, const fs::path& dir) {
  unsigned written = 0;
  for (unsigned i = 0; written < count; ++i, ++written) {
    // 100 files per folder, folders two levels deep.
    fs::path folder = dir / ("set" + std::to_string(i / 5000)) / ("box" + std::to_string(i / 100 % 50));
    fs::path file = folder / ("key" + std::to_string(i) + ".key");
    unsigned kind = (i * 2654435761u >> 7) % 100;
    if (kind < 20 && i > 0) {
      // An exact copy of an earlier key.
      unsigned earlier = (i * 7919u + 13u) % i;
      WriteSizedKey(file, TypicalKey(earlier), earlier);
    } else if (kind < 23) {
      std::string text(1024 + i % 4000, 'n');
      WriteText(file, text);
    } else if (kind < 25) {
      KeyFields k = TypicalKey(i);
      k.Magic = "KLKF";
      WriteSizedKey(file, k, i);
    } else {
      WriteSizedKey(file, TypicalKey(i), i);
    }
  }
  return written;
}

}  // namespace vostrel::test
