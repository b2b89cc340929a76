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
// a path. On Linux the bytes are taken as they are, so any name round-trips;
// on Windows bytes that are not UTF-8 become U+FFFD, and the three-byte form
// of a lone surrogate (see PathUtf8) becomes that surrogate again.
std::filesystem::path PathFromUtf8(std::string_view text);

// The text of folder / relative, relative being a path without root or
// drive, joined as text: a path object takes its text apart whenever it is
// made, which costs more than the write where a key is written per file.
std::filesystem::path::string_type JoinedPath(
    const std::filesystem::path& folder, std::basic_string_view<std::filesystem::path::value_type> relative);
// The same for a relative path given as UTF-8 (a new name).
std::filesystem::path::string_type JoinedPathUtf8(const std::filesystem::path& folder,
                                                  std::string_view relative);

// Where the folder part of a path's text ends: its last separator (either
// kind on Windows); npos when it has none.
std::size_t FolderEnd(std::basic_string_view<std::filesystem::path::value_type> path);

// The path's own bytes as UTF-8 (bytes that are not UTF-8 kept as they
// are; on Windows a lone surrogate, which a name may hold, in the three
// bytes UTF-8 would give it), for comparisons and lists: no two different
// paths come out equal.
std::string PathUtf8(const std::filesystem::path& path);

// The path for messages, reports and printed lines, on one line and told
// apart from every other path (ShownText): on Linux a byte that is no part
// of valid UTF-8 as "\xE0" and a backslash as "\\", on Windows a lone
// surrogate as "\uD800"; control characters escaped on both. For showing
// only: never turned back into a path.
std::string PathText(const std::filesystem::path& path);

// The path as text from which the exact name comes back, for output that
// other programs read (the JSON of vostrel-cli): a valid name is its UTF-8;
// what no valid text holds is a surrogate code point in generalized UTF-8
// (see GeneralizedUtf8): on Linux each byte that is no part of valid UTF-8
// as U+DC80..U+DCFF (Python's "surrogateescape"), on Windows a lone
// surrogate as itself. PathFromLosslessText is its inverse.
std::string PathLosslessText(const std::filesystem::path& path);
std::filesystem::path PathFromLosslessText(std::string_view text);

// The path made absolute and tidy ("." and ".." resolved by spelling, links
// kept as typed, no trailing separator after "dir/" or "dir/." but a root's
// own); the path itself, tidied, when it cannot be made absolute.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

// Whether a and b name the same file: one file reached by another spelling,
// a relative path or a link counts as the same. When both exist the system
// decides (on Windows also another letter case or a short 8.3 name); when
// one does not, only the same spelling is the same file, letter case
// ignored where the system ignores it (Windows). Where letter case makes
// different names (Linux), names that differ only in case are different
// files unless the file system says they are one.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether name, as a folder listing gives it, is the entry the program
// calls expected (Latin letters, such as "Ignored"). Letter case is ignored
// either way: on Windows as its file systems compare names (every script),
// on Linux, where one folder may hold several spellings, for the Latin
// letters, so that a folder made on Windows is read as it was meant there.
bool SameEntryName(const std::filesystem::path& name, std::string_view expected);

// The path as the system's own calls take it at any length: on Windows the
// full path with the "\\?\" prefix, so that paths past 260 characters and
// names such as "con.key" work; elsewhere the path as it is.
std::filesystem::path LongPath(const std::filesystem::path& path);

}  // namespace vostrel
