#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

fs::path PathFromUtf8(std::string_view text) { return fs::path(std::string(text)); }

fs::path::string_type JoinedPathUtf8(const fs::path& folder, std::string_view relative) {
  return JoinedPath(folder, relative);
}

std::string PathUtf8(const fs::path& path) { return path.native(); }

// A backslash is a name's own character here, so it is escaped too.
std::string PathText(const fs::path& path) { return ShownText(path.native(), true); }

std::string PathLosslessText(const fs::path& path) { return GeneralizedUtf8(ToU32(path.native())); }

fs::path PathFromLosslessText(std::string_view text) { return fs::path(FromU32(FromGeneralizedUtf8(text))); }

bool IsSameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Both exist: the file system knows (links, another spelling, and on
  // case-blind file systems another letter case).
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // At most one exists: only the same spelling can still be the same file.
  return AbsolutePath(a) == AbsolutePath(b);
}

bool SameEntryName(const fs::path& name, std::string_view expected) {
  // Byte by byte: names on Linux need not be UTF-8.
  const std::string& text = name.native();
  if (text.size() != expected.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char e = expected[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (e >= 'A' && e <= 'Z') e = static_cast<char>(e - 'A' + 'a');
    if (c != e) return false;
  }
  return true;
}

fs::path LongPath(const fs::path& path) { return path; }

}  // namespace vostrel
