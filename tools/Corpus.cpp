#include "Corpus.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/BlackListBuilder.h"

namespace vostrel::test {

namespace fs = std::filesystem;

namespace {

// Spreads neighbouring indices over the whole range, so that choices made by
// "hash modulo n" do not repeat with the layout of the folders.
std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x;
}

fs::path Utf8Name(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

bool IsOther(unsigned i) { return i % 250 == 137; }
unsigned Kind(unsigned i) { return Mix(i) % 100; }
bool IsCopy(unsigned i) { return Kind(i) < 20 && i > 0; }
bool IsPlainKey(unsigned i) { return !IsOther(i) && Kind(i) >= 25; }

// Folders as people keep them: mostly two levels, some files at the top of
// a set, some in archive folders below the boxes.
fs::path FolderPath(const fs::path& dir, unsigned folder) {
  const unsigned set = folder / 40;
  fs::path path = dir / Utf8Name((set % 3 == 1 ? "Ключи " : "set") + std::to_string(set));
  const unsigned shape = Mix(folder * 2 + 1) % 10;
  if (shape == 0) return path;
  path /= "box" + std::to_string(folder % 40);
  if (shape == 7) return path / Utf8Name("архив");
  if (shape == 8) return path / Utf8Name("копии 2008");
  if (shape == 9) return path / "old" / "backup";
  return path;
}

unsigned FolderSize(unsigned folder) { return 20 + Mix(folder * 2) % 161; }

std::vector<std::uint8_t> Noise(unsigned seed, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t n = 0; n < size; ++n) bytes[n] = static_cast<std::uint8_t>(Mix(seed * 65599u + n));
  return bytes;
}

std::vector<std::uint8_t> Text(unsigned seed, std::size_t size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size + 64);
  while (bytes.size() < size) {
    std::string line = "Line " + std::to_string(bytes.size()) + " of note " + std::to_string(seed) + "\r\n";
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  return bytes;
}

// A key of 1 to 6 KB: the size picked by seed, but never below what its
// fields need.
KeyBytes SizedKey(KeyFields k, unsigned seed) {
  k.TotalSize = 0;
  std::size_t needed = BuildKey(k).size();
  k.TotalSize = std::max<std::size_t>(needed, 1024 + (seed * 977u) % 5120);
  return BuildKey(k);
}

// Backups, notes and the debris of file managers.
void WriteOther(const fs::path& folder, unsigned i) {
  const std::string n = std::to_string(i);
  switch (i / 250 % 5) {
    case 0: WriteBytes(folder / ("readme" + n + ".txt"), Text(i, 200 + i % 1800)); break;
    case 1: WriteBytes(folder / ("key" + n + ".key.bak"), SizedKey(TypicalKey(i), i)); break;
    case 2: WriteBytes(folder / ("Thumbs" + n + ".db"), Noise(i, 4096 + i % 12288)); break;
    case 3: WriteBytes(folder / ("licence" + n + ".pdf"), Noise(i, 8192 + i % 8192)); break;
    default: WriteBytes(folder / ("desktop" + n + ".ini"), Text(i, 100)); break;
  }
}

}  // namespace

std::int32_t SerialValue(const KeyFields& key) {
  return static_cast<std::int32_t>(
      std::strtoul(key.Serial.substr(key.Serial.size() - 8).c_str(), nullptr, 16));
}

CorpusCounts WriteCorpus(unsigned count, const fs::path& dir) {
  CorpusCounts counts;
  unsigned folder = 0, inFolder = 0;
  fs::path folderPath = FolderPath(dir, folder);
  for (unsigned i = 0; i < count; ++i) {
    if (inFolder == FolderSize(folder)) {
      folderPath = FolderPath(dir, ++folder);
      inFolder = 0;
    }
    ++inFolder;
    ++counts.Files;
    if (IsOther(i)) {
      WriteOther(folderPath, i);
      ++counts.Others;
      continue;
    }
    ++counts.KeyNames;
    const fs::path file =
        folderPath / ("key" + std::to_string(i) + (Mix(i ^ 0x9E3779B9u) % 100 == 0 ? ".KEY" : ".key"));
    if (IsCopy(i)) {
      // An exact copy of an earlier key that lies in the corpus itself.
      unsigned earlier = Mix(i * 7919u + 13u) % i;
      while (earlier > 0 && !IsPlainKey(earlier)) --earlier;
      if (IsPlainKey(earlier)) {
        WriteBytes(file, SizedKey(TypicalKey(earlier), earlier));
        continue;
      }
    } else if (Kind(i) < 23) {
      WriteBytes(file, Text(i, 1024 + i % 4000));
      continue;
    } else if (Kind(i) < 25) {
      KeyFields k = TypicalKey(i);
      k.Magic = "KLKF";
      WriteBytes(file, SizedKey(k, i));
      continue;
    }
    WriteBytes(file, SizedKey(TypicalKey(i), i));
  }
  return counts;
}

void WriteLongNameCorpus(unsigned count, const fs::path& dir) {
  constexpr std::size_t nameSize = 30 * 1024;
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (unsigned i = 0; i < count; ++i) {
    KeyFields k = TypicalKey(i);
    // Distinct from its first characters on, and no blank, so nothing of it
    // is cut or squeezed away by the reader.
    std::string name = "Kaspersky-" + std::to_string(i) + "-";
    for (std::size_t n = name.size(); n < nameSize; ++n) name += letters[Mix(i * 131071u + n) % 62];
    k.ProductName = std::move(name);
    WriteBytes(dir / ("long" + std::to_string(i) + ".key"), BuildKey(k));
  }
}

void WriteCorpusBlackList(unsigned count, const fs::path& file) {
  std::vector<std::int32_t> serials;
  for (unsigned i = 7; i < count; i += 40) serials.push_back(SerialValue(TypicalKey(i)));
  for (std::int32_t s = 0x10000; serials.size() < 30000; ++s) serials.push_back(s * 97);
  std::sort(serials.begin(), serials.end());
  serials.erase(std::unique(serials.begin(), serials.end()), serials.end());
  BlackListBuilder list;
  list.OnDate(Date{std::chrono::year{2008}, std::chrono::month{11}, std::chrono::day{5}});
  list.Serials(serials).Write(file);
}

}  // namespace vostrel::test
