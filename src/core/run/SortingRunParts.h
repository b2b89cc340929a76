#pragma once
// What the files of the sorting run share; not for use elsewhere.
#include <chrono>
#include <string_view>

namespace vostrel::sorting {

inline constexpr std::string_view kSortedFolderName = "!Отсортировано";
inline constexpr std::string_view kUnknownFolder = "Неизвестные";
// How long the calling thread waits for a worker before it looks at the
// progress tick and the stop request again.
inline constexpr std::chrono::milliseconds kPollInterval{20};

}  // namespace vostrel::sorting
