#pragma once
// The one boundary between paths and UTF-8 text. Names on Linux need not be
// valid UTF-8 and names on Windows need not fit the ANSI code page, so a path
// is never turned into text and back for a file operation; these are the
// only conversions.
#include <filesystem>
#include <string>
#include <string_view>

namespace vostrel {

// The platform's separator as a character of UTF-8 text, for joining the
// parts of a new name before it becomes a path.
inline constexpr char PathSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// A UTF-8 text (a command-line value, an environment value, a new name) as
// a path. On Linux the bytes are taken as they are, so any name round-trips.
std::filesystem::path PathFromUtf8(std::string_view text);

// The path's own bytes as UTF-8 (bytes that are not UTF-8 kept as they
// are), for comparisons and lists: no two different paths come out equal.
std::string PathUtf8(const std::filesystem::path& path);

// The path for messages and reports: valid UTF-8, with U+FFFD in place of
// bytes that are not.
std::string PathText(const std::filesystem::path& path);

// The path made absolute and tidy ("." and ".." resolved by spelling, links
// kept as typed, no trailing separator after "dir/" or "dir/." but a root's
// own); the path itself, tidied, when it cannot be made absolute.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

// Whether a and b name the same file: one file reached by another spelling,
// a relative path or a link counts as the same. Where letter case makes
// different names (Linux), names that differ only in case are different
// files unless the file system says they are one.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vostrel
