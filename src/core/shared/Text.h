#pragma once
// Text helpers. Texts are UTF-8 inside; files and key bytes are Windows-1251.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

inline constexpr std::string_view CRLF = "\r\n";

// Windows-1251 bytes to UTF-8 (every byte maps; 0x98 becomes U+FFFD).
std::string Cp1251ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1251; characters the code page lacks become '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// Code points of a UTF-8 text. Bytes that are not valid UTF-8 (file names
// need not be) come out as U+DC80..U+DCFF and FromU32 turns them back into
// the same bytes, so ToU32 and FromU32 round-trip any byte string.
std::u32string ToU32(std::string_view utf8);
std::string FromU32(std::u32string_view text);
// Code points as UTF-8 that gives surrogates (U+D800..U+DFFF) their three
// bytes too ("generalized UTF-8"), and back; bytes that are no part of that
// form come back as U+DC80..U+DCFF as in ToU32. It carries in text what a
// name holds that no valid text can: a Windows name's lone surrogates, and
// a Linux name's stray bytes as U+DC80..U+DCFF.
std::string GeneralizedUtf8(std::u32string_view text);
std::u32string FromGeneralizedUtf8(std::string_view text);
// The text with every invalid UTF-8 byte replaced by U+FFFD, for display.
std::string ValidUtf8(std::string_view text);
// The text as it can be shown on one line: valid UTF-8 stays as it is, a
// byte that is no part of valid UTF-8 and a control character below U+0020
// or U+007F become "\xHH", a control character U+0080..U+009F "\uHHHH". A
// name's stray bytes then stay visible and distinct (not all one U+FFFD),
// and a newline or an escape character in a name cannot break a line or
// drive a terminal. With escapeBackslash a backslash becomes "\\", so that a
// name's own "\x41" is not taken for an escaped byte; where the backslash
// separates names (Windows) no name holds one.
std::string ShownText(std::string_view text, bool escapeBackslash);

// Case mapping of Latin and Cyrillic letters (including Ё/ё and the other
// Cyrillic letters of Windows-1251, and the Latin-1 letters); other
// characters, and bytes that are not UTF-8, stay as they are.
char32_t UpperChar(char32_t c);
char32_t LowerChar(char32_t c);
std::string UpperCase(std::string_view utf8);
std::string LowerCase(std::string_view utf8);

// Blanks (spaces and tabs) removed from both ends.
std::string Trim(std::string_view text);
// c stripped from both ends; if at least 4 characters remain and c occurs
// twice in a row, every run of c becomes one c.
std::string SqueezeChar(std::string_view text, char32_t c);

std::string Join(const std::vector<std::string>& lines, std::string_view separator);
// The pieces between separators, empty pieces included; an empty text gives
// no pieces at all.
std::vector<std::string> Split(std::string_view text, char separator);
bool StartsWith(std::string_view text, std::string_view prefix);
// v without one pair of equal surrounding characters taken from quotes.
std::string StripQuotes(std::string_view v, std::string_view quotes);
// The decimal number with leading zeros up to width digits.
std::string ZeroPadded(std::int64_t n, std::size_t width);

}  // namespace vostrel
