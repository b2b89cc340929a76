#include "shared/Paths.h"

#include <utility>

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

fs::path::string_type JoinedPath(const fs::path& folder,
                                 std::basic_string_view<fs::path::value_type> relative) {
  // A folder that ends in a separator or names a drive alone ("C:") takes
  // no separator of its own; the path objects know those cases.
  if (!folder.has_filename() || relative.empty()) return (folder / relative).native();
  fs::path::string_type joined;
  joined.reserve(folder.native().size() + 1 + relative.size());
  joined += folder.native();
  joined += fs::path::preferred_separator;
  joined += relative;
  return joined;
}

std::size_t FolderEnd(std::basic_string_view<fs::path::value_type> path) {
  const fs::path::value_type separators[] = {fs::path::preferred_separator, '/', 0};
  return path.find_last_of(separators);
}

}  // namespace vostrel
