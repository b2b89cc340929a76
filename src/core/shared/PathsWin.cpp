#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

// UTF-8 into UTF-16 by hand rather than through the system: the system
// would turn the three-byte form of a lone surrogate into U+FFFD, and a
// name holding one (Windows allows it) would not come back.
std::wstring Utf16From(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto follows = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    char32_t c = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF && follows(i + 1)) {
      c = (char32_t{lead} & 0x1F) << 6 | (byte(i + 1) & 0x3F);
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && follows(i + 1) && follows(i + 2)) {
      c = (char32_t{lead} & 0x0F) << 12 | (char32_t{byte(i + 1)} & 0x3F) << 6 | (byte(i + 2) & 0x3F);
      length = 3;
      if (c < 0x800) c = 0xFFFD;  // overlong
    } else if (lead >= 0xF0 && lead <= 0xF4 && follows(i + 1) && follows(i + 2) && follows(i + 3)) {
      c = (char32_t{lead} & 0x07) << 18 | (char32_t{byte(i + 1)} & 0x3F) << 12 |
          (char32_t{byte(i + 2)} & 0x3F) << 6 | (byte(i + 3) & 0x3F);
      length = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);  // a lone surrogate stays what it was
    }
    i += length;
  }
  return out;
}

std::string Utf8From(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct FileIdentity {
  DWORD Volume;
  DWORD IndexHigh;
  DWORD IndexLow;
  bool operator==(const FileIdentity&) const = default;
};

// The volume and the file's number on it, as the system keeps them; nothing
// when the file cannot be opened (it does not exist, or access is denied).
// Opening for no access at all reads neither the file nor its rights, and
// the backup flag lets a folder be opened too.
std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  const HANDLE file =
      CreateFileW(LongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool HasPrefix(const std::wstring& text, std::wstring_view prefix) {
  return std::wstring_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

fs::path PathFromUtf8(std::string_view text) { return fs::path(Utf16From(text)); }

fs::path::string_type JoinedPathUtf8(const fs::path& folder, std::string_view relative) {
  return JoinedPath(folder, Utf16From(relative));
}

std::string PathUtf8(const fs::path& path) { return Utf8From(path.native()); }

std::string PathText(const fs::path& path) {
  // A lone surrogate is shown as its code unit; what lies between is text.
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::wstring& name = path.native();
  const auto surrogate = [](wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; };
  std::string out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!surrogate(name[i])) continue;
    if (name[i] <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      ++i;  // a pair: one character
      continue;
    }
    out += ShownText(Utf8From(std::wstring_view(name).substr(from, i - from)), false);
    const auto unit = static_cast<unsigned>(name[i]);
    out += {'\\', 'u', kHex[unit >> 12], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
    from = i + 1;
  }
  return out + ShownText(Utf8From(std::wstring_view(name).substr(from)), false);
}

// Utf8From already gives a lone surrogate its three bytes, and Utf16From
// takes them back.
std::string PathLosslessText(const fs::path& path) { return PathUtf8(path); }

fs::path PathFromLosslessText(std::string_view text) { return PathFromUtf8(text); }

bool IsSameFile(const fs::path& a, const fs::path& b) {
  // libstdc++'s equivalent() cannot be trusted here: it compares what
  // _wstat gives, which has no file number on Windows. The system's own
  // identity sees through another spelling, letter case, a short 8.3 name
  // and links.
  const std::optional<FileIdentity> x = IdentityOf(a);
  if (x) {
    const std::optional<FileIdentity> y = IdentityOf(b);
    if (y) return *x == *y;
  }
  // At most one exists: the same spelling but for letter case, which
  // Windows ignores in names.
  return UpperCase(PathUtf8(AbsolutePath(a))) == UpperCase(PathUtf8(AbsolutePath(b)));
}

bool SameEntryName(const fs::path& name, std::string_view expected) {
  const std::wstring wanted = Utf16From(expected);
  // Ordinal and letter case ignored: how NTFS and FAT match names.
  return CompareStringOrdinal(name.native().c_str(), static_cast<int>(name.native().size()), wanted.c_str(),
                              static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL;
}

fs::path LongPath(const fs::path& path) {
  std::wstring text = path.native();
  if (text.empty() || HasPrefix(text, L"\\\\?\\") || HasPrefix(text, L"\\\\.\\")) return path;
  std::replace(text.begin(), text.end(), L'/', L'\\');
  const bool drive = text.size() >= 2 && text[1] == L':';
  std::wstring root;  // the prefix and what the names below hang from
  std::wstring below;
  if (HasPrefix(text, L"\\\\")) {
    root = L"\\\\?\\UNC";
    below = text.substr(1);
  } else if (drive && text.size() >= 3 && text[2] == L'\\') {
    root = L"\\\\?\\" + text.substr(0, 2);
    below = text.substr(2);
  } else if (drive) {
    // The current folder of another drive ("C:x"): only the system knows it.
    const DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size == 0 ? 0 : GetFullPathNameW(text.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size || full.size() < 3 || full[1] != L':' || full[2] != L'\\') return path;
    full.resize(length);
    return LongPath(full);
  } else {
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    if (ec || !current.is_absolute()) return path;
    // "\x" is below the current drive's root, "x" below the current folder.
    if (text[0] == L'\\') return LongPath(current.root_name().native() + text);
    return LongPath(current.native() + L"\\" + text);
  }
  // Tidied as the system tidies a path without the prefix, which the rest
  // of the program hands it: "." and ".." resolved, and dots and blanks at
  // the end of a name dropped. Unlike the system, names such as "con.key"
  // stay files instead of becoming devices.
  std::vector<std::wstring> parts;
  std::size_t at = 0;
  while (at <= below.size()) {
    std::size_t end = below.find(L'\\', at);
    if (end == std::wstring::npos) end = below.size();
    std::wstring name = below.substr(at, end - at);
    at = end + 1;
    if (name.empty() || name == L".") continue;
    if (name == L"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    if (!name.empty()) parts.push_back(std::move(name));
  }
  std::wstring result = root;
  for (const std::wstring& part : parts) result += L"\\" + part;
  if (parts.empty()) result += L'\\';
  return result;
}

}  // namespace vostrel
