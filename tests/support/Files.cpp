#include "support/Files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "shared/Paths.h"

namespace vostrel::test {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + PathText(path));
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    names.push_back(PathUtf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string GenericUtf8(const fs::path& path) {
  std::string text = PathUtf8(path);
  std::replace(text.begin(), text.end(), PathSeparator, '/');
  return text;
}

fs::path FromGenericUtf8(const std::string& text) { return PathFromUtf8(text).make_preferred(); }

bool IsTemporaryName(const std::filesystem::path& name) {
  // "." and 11 lower-case letters and digits and ".tmp".
  const std::string text = GenericUtf8(name.filename());
  if (text.size() != 16 || text[0] != '.' || text.substr(12) != ".tmp") return false;
  return std::all_of(text.begin() + 1, text.begin() + 12,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

}  // namespace vostrel::test
