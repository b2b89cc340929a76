#pragma once
// Large deterministic key folders for timing the sorting run.
#include <cstdint>
#include <filesystem>

#include "support/KeyBuilder.h"

namespace vostrel::test {

struct CorpusCounts {
  unsigned Files = 0;     // everything written
  unsigned KeyNames = 0;  // files named *.key: what the scan lists
  unsigned Others = 0;    // the rest, which the scan passes over
};

// Writes count files below dir, the same bytes for the same count (a
// smaller corpus is the start of a larger one). Folders of 20 to 180 files,
// one to four levels deep, some with Cyrillic names; one file in 250 is no
// *.key at all (notes, backups, thumbnails), so 100,000 files stay below
// the scan's limit of 99,999 keys. Of the *.key files about 20 % are exact
// copies of earlier keys, 3 % are no keys and 2 % keys of an unknown
// format; 1 % spell the extension ".KEY".
CorpusCounts WriteCorpus(unsigned count, const std::filesystem::path& dir);

// count keys, each of them near the largest key file the reader accepts and
// almost all of it a product name of its own (about 30 KB of letters and
// digits): the hostile case for what the alternative naming mode gathers per
// distinct product. Flat in dir; the same bytes for the same count.
void WriteLongNameCorpus(unsigned count, const std::filesystem::path& dir);

// A black list of 2008-11-05 for a corpus of count files: one corpus key in
// 40 blocked, among 30,000 serials in all, about the size of a real list.
void WriteCorpusBlackList(unsigned count, const std::filesystem::path& file);

// The serial number a key's serial line ends with, as the black list holds it.
std::int32_t SerialValue(const KeyFields& key);

}  // namespace vostrel::test
