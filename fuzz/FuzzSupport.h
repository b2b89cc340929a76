#pragma once
// What the fuzz targets share: a property check that stops the process
// loudly, a UTF-8 validator of our own, the file-name rule, a scratch
// folder, and a reader that takes typed values off the front of an input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/Fakes.h"

namespace vostrel::fuzz {

using Bytes = std::vector<std::uint8_t>;

// A broken property is a finding like a crash: libFuzzer keeps the input
// that caused it, the replay stops with the message.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(condition, what)                                      \
  do {                                                                   \
    if (!(condition)) ::vostrel::fuzz::Fail(__FILE__, __LINE__, (what)); \
  } while (false)

// Written here rather than borrowed from the engine, so that a fault in the
// engine's own text helpers cannot hide itself.
inline bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    char32_t c;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      c = b & 0x07;
    } else {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) || c > 0x10FFFF ||
        (c >= 0xD800 && c <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// A name the program writes into a folder must stay in that folder and must
// survive the C and Windows file interfaces.
inline bool IsSafeFileName(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

inline bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// One scratch folder per process, removed when it ends.
inline const std::filesystem::path& ScratchFolder() {
  static const test::TempDir dir;
  return dir.path();
}

inline std::filesystem::path WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes) {
  // Names come with "/" between their parts; the engine compares paths as
  // the system writes them, with its own separator.
  const std::filesystem::path path = ScratchFolder() / std::filesystem::path(name).make_preferred();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  FUZZ_CHECK(out.good(), "the scratch file could be written");
  return path;
}

// Takes values off the front of a fuzz input; past the end every value is
// zero, so any input is a valid one.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool Flag() { return (Byte() & 1) != 0; }
  std::span<const std::uint8_t> Rest() {
    std::span<const std::uint8_t> rest(data_ + pos_, size_ - pos_);
    pos_ = size_;
    return rest;
  }
  std::string_view RestText() {
    std::span<const std::uint8_t> rest = Rest();
    return {reinterpret_cast<const char*>(rest.data()), rest.size()};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The two pieces of an input before and after its first NUL byte (all of it
// and nothing when there is none).
inline std::pair<std::string, std::string> SplitAtNul(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = all.find('\0');
  if (nul == std::string_view::npos) return {std::string(all), std::string()};
  return {std::string(all.substr(0, nul)), std::string(all.substr(nul + 1))};
}

}  // namespace vostrel::fuzz
