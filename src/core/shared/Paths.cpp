#include "shared/Paths.h"

namespace vostrel {

namespace fs = std::filesystem;

fs::path AbsolutePath(const fs::path& path) {
  std::error_code ec;
  fs::path full = fs::absolute(path, ec);
  fs::path tidy = (ec ? path : full).lexically_normal();
  // "dir/" and "dir/." name the folder itself: shown as any other folder,
  // and joined with a name without a doubled separator.
  if (!tidy.has_filename() && tidy.has_relative_path()) tidy = tidy.parent_path();
  return tidy;
}

}  // namespace vostrel
