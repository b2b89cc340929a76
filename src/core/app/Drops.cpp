#include "app/Drops.h"

#include <system_error>

#include "shared/FileIo.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

std::int32_t ClassifyDroppedFile(const fs::path& path) {
  std::error_code ec;
  // Only plain files: reading a pipe or a device named x.key could block.
  if (!fs::is_regular_file(path, ec)) return 0;
  const std::string name = PathText(path.filename());
  if (name.size() < 4) return 0;
  const std::string extension = UpperCase(name.substr(name.size() - 4));
  if (extension == ".KEY") return 1;
  if (extension == ".LST") return 2;
  return 0;
}

bool AcceptsDrop(std::span<const fs::path> items, bool commandsEnabled, bool dropReady) {
  if (!commandsEnabled || !dropReady || items.size() != 1) return false;
  std::error_code ec;
  if (fs::is_directory(items[0], ec)) return true;
  return ClassifyDroppedFile(items[0]) != 0;
}

}  // namespace vostrel
