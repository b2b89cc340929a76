#include "shared/Paths.h"

#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

fs::path PathFromUtf8(std::string_view text) {
#ifdef _WIN32
  return fs::path(std::u8string(text.begin(), text.end()));
#else
  return fs::path(std::string(text));
#endif
}

std::string PathUtf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

std::string PathText(const fs::path& path) { return ValidUtf8(PathUtf8(path)); }

fs::path AbsolutePath(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  fs::path tidy = (ec ? path : full).lexically_normal();
  // "dir/" and "dir/." name the folder itself: shown as any other folder,
  // and joined with a name without a doubled separator.
  if (!tidy.has_filename() && tidy.has_relative_path()) tidy = tidy.parent_path();
  return tidy;
}

bool IsSameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Both exist: the file system knows (links, another spelling, and on
  // case-blind file systems another letter case).
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // At most one exists: only the same spelling can still be the same file.
  const fs::path x = AbsolutePath(a);
  const fs::path y = AbsolutePath(b);
#ifdef _WIN32
  return UpperCase(PathUtf8(x)) == UpperCase(PathUtf8(y));
#else
  return x == y;
#endif
}

}  // namespace vostrel
