/*
 * Builds the path a kept key gets below the sorted folder and keeps the per-state counters in step
 * with it. The reading pass asks for a path once per kept key, in list order, and that call also
 * counts the key. When a copy fails later, only the path is left to tell which counter to lower,
 * so building and uncounting must agree on folder names and on UseAltNames.
 */
#include <string>

#include "run/SortingRun.h"
#include "run/SortingRunParts.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

std::string_view SortingRun::StateFolder(KeyState state) {
  // Two names mix Latin and Cyrillic letters on purpose: "P" of the first
  // and "a" of the second are Latin, which decides their order in listings.
  switch (state) {
    case KeyState::Working: return "Pабочие";
    case KeyState::Elapsing: return "Зaканчивающиеся";
    case KeyState::Blacklisted: return "Заблокированные";
    case KeyState::Expired: return "Истекшие";
    case KeyState::UnknownFormat: return sorting::kUnknownFolder;
    default: return {};
  }
}

std::string SortingRun::NewPathOfCurrentKey() {
  const KeyRecord& key = reader_.Record();
  const bool altNames = settings_.UseAltNames;
  std::string path;
  switch (key.State) {
    case KeyState::Working:
    case KeyState::Elapsing:
    case KeyState::Blacklisted:
    case KeyState::Expired:
      if (altNames) {
        // With alternative names all four states share this one counter.
        ++WorkingCount;
        path = key.ProductId;
        if (!key.ShortName.empty()) {
          path += " - ";
          path += key.ShortName;
          if (key.IdentifiedByName) path += " $$$";
        }
        path += PathSeparator;
        path += key.NewFileName;
        return path;
      }
      if (key.State == KeyState::Working) ++WorkingCount;
      if (key.State == KeyState::Elapsing) ++ElapsingCount;
      if (key.State == KeyState::Blacklisted) ++BlacklistedCount;
      if (key.State == KeyState::Expired) ++ExpiredCount;
      path = StateFolder(key.State);
      path += PathSeparator;
      // No separator is added after SubFolder, so a non-empty one has to end with its own.
      path += key.SubFolder;
      path += key.NewFileName;
      return path;
    case KeyState::UnknownFormat:
      // Raised before use, so the first unknown key gets number 1.
      ++UnknownCount;
      path = sorting::kUnknownFolder;
      path += PathSeparator;
      path += ZeroPadded(UnknownCount, 3);
      path += ".key";
      return path;
    default: return path;
  }
}

// "a/b/c.key" gives "a/b"; a path without a separator gives an empty string.
std::string SortingRun::ParentFolder(std::string_view path) {
  std::size_t last = path.rfind(PathSeparator);
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

void SortingRun::UncountFailedCopy(const KeyPathItem& item) {
  FailedCopies.push_back(keyFolder_ / item.CurrentPath);
  --UniqueKeys;
  const std::string_view path = item.NewPath;
  // The separator must follow directly, so a longer folder name with the same beginning does not
  // match.
  auto inFolder = [path](std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) &&
           path.substr(folder.size()).starts_with(PathSeparator);
  };
  // Tested before UseAltNames, because unknown keys go to this folder in both modes.
  if (inFolder(sorting::kUnknownFolder)) {
    --UnknownCount;
    return;
  }
  if (settings_.UseAltNames) {
    --WorkingCount;
    return;
  }
  if (inFolder(StateFolder(KeyState::Working))) --WorkingCount;
  if (inFolder(StateFolder(KeyState::Elapsing))) --ElapsingCount;
  if (inFolder(StateFolder(KeyState::Blacklisted))) --BlacklistedCount;
  if (inFolder(StateFolder(KeyState::Expired))) --ExpiredCount;
}

}  // namespace vostrel
