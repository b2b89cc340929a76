#include "shared/FileIo.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = ValidUtf8(text);
}

// A name in the target's folder, so the rename at the end stays within one
// file system. 64 random bits make a clash with an existing name as good as
// impossible, so no time is spent asking the file system first (the copying
// pass of a run writes tens of thousands of these).
fs::path TemporaryNameFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, ".tmp%016llx-%u", static_cast<unsigned long long>(random()),
                counter++);
  fs::path name = ".";
  name += target.filename();
  name += suffix;
  return target.parent_path() / name;
}

}  // namespace

std::optional<Bytes> ReadWholeFile(const fs::path& path, std::uintmax_t maxSize) {
  std::error_code ec;
  // Only plain files: opening a pipe or a device could block or never end.
  if (!fs::is_regular_file(fs::status(path, ec))) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // The size from the open file itself: no second look-up of the path.
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > maxSize) return std::nullopt;
  in.seekg(0);
  Bytes data(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(data.data()), size);
  data.resize(static_cast<std::size_t>(in.gcount()));
  // The file may have grown under us: read to its end, but never past maxSize.
  char buffer[4096];
  while (in) {
    in.read(buffer, sizeof buffer);
    std::streamsize got = in.gcount();
    if (got <= 0) break;
    if (data.size() + static_cast<std::uintmax_t>(got) > maxSize) return std::nullopt;
    data.insert(data.end(), reinterpret_cast<const std::uint8_t*>(buffer),
                reinterpret_cast<const std::uint8_t*>(buffer) + got);
  }
  if (in.bad()) return std::nullopt;
  return data;
}

bool WriteFileReplacing(const fs::path& target, std::span<const std::uint8_t> data, std::string* error) {
  if (target.filename().empty()) {
    SetError(error, "no file name in " + PathText(target));
    return false;
  }
  fs::path temp = TemporaryNameFor(target);
  std::error_code ec;
  bool written = false;
  int reason = 0;
  {
    errno = 0;
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
      out.flush();
      if (out) {
        out.close();
        written = static_cast<bool>(out);
      }
    }
    // Streams keep no reason of their own; the C library's is the best there is.
    if (!written) reason = errno;
  }
  if (!written) {
    fs::remove(temp, ec);
    std::string why = reason != 0 ? std::generic_category().message(reason) : std::string("write failed");
    SetError(error, "cannot write " + PathText(target) + ": " + why);
    return false;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    SetError(error, "cannot replace " + PathText(target) + ": " + ec.message());
    return false;
  }
  return true;
}

bool WriteFileReplacing(const fs::path& target, std::string_view data, std::string* error) {
  return WriteFileReplacing(
      target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
      error);
}

bool CopyFileReplacing(const fs::path& source, const fs::path& target, std::string* error) {
  std::optional<Bytes> data = ReadWholeFile(source);
  if (!data) {
    SetError(error, "cannot read " + PathText(source));
    return false;
  }
  return WriteFileReplacing(target, std::span<const std::uint8_t>(*data), error);
}

}  // namespace vostrel
