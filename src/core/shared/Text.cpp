/*
 * Converts text between UTF-8, Windows-1251 and UTF-32, and builds case mapping, trimming,
 * squeezing and splitting on top. Most non-ASCII work passes through NextChar, which decodes one
 * character, and AppendUtf8, which encodes one. The two share a convention: a byte that is no
 * valid UTF-8 travels as a code in U+DC80..U+DCFF and turns back into the same byte, so damaged
 * text survives a round trip. Functions whose output must not carry such bytes test for them with
 * IsEscapedByte. Nothing here keeps state between calls.
 */
#include "shared/Text.h"

#include <array>

namespace vostrel {

namespace {

// The upper half of Windows-1251; 0x98 is unassigned in the code page.
constexpr std::array<char32_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// ASCII maps to itself and 0xC0..0xFF run in step with U+0410..U+044F, so only the 64 bytes
// between need the table. For example 0xE0 gives U+0430, while 0x98 gives U+FFFD.
char32_t Cp1251ToChar(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kCp1251High[b - 0x80];
}

// '?' for characters the code page lacks.
char CharToCp1251(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<char>(0xC0 + (c - 0x0410));
  // U+FFFD stands in the table at the unassigned place, so without this test the search below
  // would find it and answer with byte 0x98.
  if (c == 0xFFFD) return '?';
  for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
    if (kCp1251High[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Bytes that are not valid UTF-8 are carried as U+DC80..U+DCFF so that a
// decode followed by an encode gives the original bytes back (file names
// on Linux need not be UTF-8).
constexpr char32_t kEscapeBase = 0xDC00;

// Encodes one character in one to four bytes, or puts back the single raw byte that an escape code
// carries.
void AppendUtf8(std::string& out, char32_t c) {
  // Must come before the surrogate test: the escape codes lie inside the surrogate range and would
  // otherwise become U+FFFD.
  if (c >= 0xDC80 && c <= 0xDCFF) {
    out += static_cast<char>(c - kEscapeBase);
    return;
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character at text[i] and advances i; invalid bytes come back
// escaped one at a time.
char32_t NextChar(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The lead byte fixes the number of continuation bytes and the smallest value that needs this
  // length. 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards only values past
  // U+10FFFF, so they are escaped at once together with stray continuation bytes. Example: D0 96
  // starts with c = 0x10, and the second byte makes it 0x416.
  int extra = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, c = b & 0x1F, minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, c = b & 0x0F, minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, c = b & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kEscapeBase + b;
  }
  // Keeps the loop below from reading past the end of the text.
  if (i + extra >= text.size()) {  // cut off at the end
    ++i;
    return kEscapeBase + b;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char cont = byte(i + k);
    // Only the lead byte is given up, so the byte that broke the sequence is decoded afresh: D0 41
    // yields U+DCD0 and then the letter A.
    if ((cont & 0xC0) != 0x80) {
      ++i;
      return kEscapeBase + b;
    }
    c = (c << 6) | (cont & 0x3F);
  }
  // Overlong forms, values beyond Unicode and encoded surrogates are refused. Refusing surrogates
  // also keeps the escape codes unambiguous: a result in U+DC80..U+DCFF can only mean an invalid
  // byte.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kEscapeBase + b;
  }
  i += extra + 1;
  return c;
}

bool IsEscapedByte(char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

}  // namespace

// Twice the input is only a first guess for the size; some characters of the table, such as
// U+20AC, take three bytes.
std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char b : bytes) AppendUtf8(out, Cp1251ToChar(static_cast<unsigned char>(b)));
  return out;
}

// The result has one byte for each decoded character, and one '?' for each invalid byte, so a
// broken sequence may leave several.
std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = NextChar(utf8, i);
    out += IsEscapedByte(c) ? '?' : CharToCp1251(c);
  }
  return out;
}

// Never fails: invalid bytes become escape codes, which FromU32 turns back into the original
// bytes.
std::u32string ToU32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out += NextChar(utf8, i);
  return out;
}

// Surrogates outside the escape range have no byte to return to and come out as U+FFFD.
std::string FromU32(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

// Unlike FromU32, writes every surrogate, escape codes included, as a three-byte sequence of its
// own. U+DC80 becomes ED B2 80 here, where FromU32 would write the lone byte 80.
std::string GeneralizedUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::u32string FromGeneralizedUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (std::size_t i = 0; i < text.size();) {
    // Lead byte ED with a second byte of A0..BF is precisely an encoded surrogate, which NextChar
    // would split into three escaped bytes. ED B2 80 gives 0xD000 | 0xC80 | 0 = U+DC80. ED with a
    // lower second byte is an ordinary character and goes to NextChar.
    if (byte(i) == 0xED && i + 2 < text.size() && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF &&
        (byte(i + 2) & 0xC0) == 0x80) {
      out += static_cast<char32_t>(0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F));
      i += 3;
    } else {
      out += NextChar(text, i);
    }
  }
  return out;
}

// Each invalid byte becomes one U+FFFD of three bytes, so the result can be longer than the input.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = NextChar(text, i);
    AppendUtf8(out, IsEscapedByte(c) ? 0xFFFD : c);
  }
  return out;
}

std::string ShownText(std::string_view text, bool escapeBackslash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextChar(text, i);
    if (IsEscapedByte(c) || c < 0x20 || c == 0x7F) {
      const auto b = static_cast<unsigned char>(IsEscapedByte(c) ? c - kEscapeBase : c);
      out += {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
    } else if (c >= 0x80 && c <= 0x9F) {
      out += {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    } else if (c == '\\' && escapeBackslash) {
      out += "\\\\";
    } else {
      // Printable characters are copied from their source bytes, with no need to encode them
      // again.
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

// Covers ASCII, Latin-1 and the Cyrillic ranges below; other characters, escape codes among them,
// come back unchanged, so invalid bytes survive a change of case.
char32_t UpperChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c < 0x80) return c;
  // Latin-1 letters (the multiplication sign and the sharp s have no pair).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // Cyrillic: а..я, then ѐ..џ (Ё, Ђ, Ѓ, Є, Ѕ, І, Ї, Ј, Љ, Њ, Ћ, Ќ, Ў, Џ), ґ.
  if (c >= 0x0430 && c <= 0x044F) return c - 0x20;
  // These capitals lie 0x50 lower, not 0x20: U+0451 goes to U+0401.
  if (c >= 0x0450 && c <= 0x045F) return c - 0x50;
  if (c == 0x0491) return 0x0490;
  return c;
}

// The mirror of UpperChar: a pair added to one belongs in the other too.
char32_t LowerChar(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;
  if (c == 0x0490) return 0x0491;
  return c;
}

std::string UpperCase(std::string_view utf8) {
  // Every letter's capital takes as many bytes as the letter, and a decoded
  // character encodes to the bytes it came from, so the text is changed in
  // place, letter by letter. The whole run and its duplicates pass upper-case
  // every new path this way.
  std::string out(utf8);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      if (b >= 'a' && b <= 'z') out[i] = static_cast<char>(b - 0x20);
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF && i + 1 < utf8.size()) {
      // Two bytes (Latin-1, Cyrillic): the capitals of those stay in two.
      const auto cont = static_cast<unsigned char>(utf8[i + 1]);
      // Computed before the continuation byte is checked, but used only if that check passes;
      // otherwise NextChar below deals with the lead byte. Example: D1 8F is U+044F, its capital
      // U+042F, written as D0 AF.
      const char32_t upper = UpperChar((char32_t(b & 0x1F) << 6) | (cont & 0x3F));
      if ((cont & 0xC0) == 0x80 && upper >= 0x80 && upper < 0x800) {
        out[i] = static_cast<char>(0xC0 | (upper >> 6));
        out[i + 1] = static_cast<char>(0x80 | (upper & 0x3F));
        i += 2;
        continue;
      }
    }
    const std::size_t start = i;
    const char32_t c = NextChar(utf8, i);
    const char32_t upper = UpperChar(c);
    // The copy already holds these bytes, and NextChar has moved i on.
    if (upper == c) continue;
    std::string capital;
    AppendUtf8(capital, upper);
    if (capital.size() != i - start) {
      // Not a capital of the same length after all: built whole, as before.
      std::string rebuilt;
      rebuilt.reserve(utf8.size());
      for (std::size_t k = 0; k < utf8.size();) AppendUtf8(rebuilt, UpperChar(NextChar(utf8, k)));
      return rebuilt;
    }
    out.replace(start, capital.size(), capital);
  }
  return out;
}

std::string LowerCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) AppendUtf8(out, LowerChar(NextChar(utf8, i)));
  return out;
}

// Only spaces and tabs count as blank; line breaks stay.
std::string Trim(std::string_view text) {
  auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// Removes c from both ends and shortens each inner run of it to one: with a space, "  a  b "
// becomes "a b". Text made of nothing but c gives an empty string.
std::string SqueezeChar(std::string_view text, char32_t c) {
  if (c < 0x80) {
    // No byte of a longer character, and no byte kept as it was, is below
    // 0x80: the bytes can be squeezed as they are. Every key's product name
    // comes this way.
    const char b = static_cast<char>(c);
    const std::size_t begin = text.find_first_not_of(b);
    if (begin == std::string_view::npos) return {};
    text = text.substr(begin, text.find_last_not_of(b) - begin + 1);
    const char pair[] = {b, b};
    if (text.find(std::string_view(pair, 2)) == std::string_view::npos) return std::string(text);
    std::string squeezed;
    squeezed.reserve(text.size());
    for (char ch : text) {
      // Calling back() is sound here: the trimmed text starts with something other than b, so
      // squeezed has a character by the time b is met.
      if (ch == b && squeezed.back() == b) continue;
      squeezed += ch;
    }
    return squeezed;
  }
  std::u32string s = ToU32(text);
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && s[begin] == c) ++begin;
  while (end > begin && s[end - 1] == c) --end;
  std::u32string rest = s.substr(begin, end - begin);
  std::u32string pair{c, c};
  // After trimming, a pair can only stand between two other characters, so fewer than four
  // characters cannot hold one.
  if (rest.size() >= 4 && rest.find(pair) != std::u32string::npos) {
    std::u32string squeezed;
    squeezed.reserve(rest.size());
    for (char32_t ch : rest) {
      if (ch == c && !squeezed.empty() && squeezed.back() == c) continue;
      squeezed += ch;
    }
    rest = std::move(squeezed);
  }
  return FromU32(rest);
}

std::string Join(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += separator;
    out += lines[i];
  }
  return out;
}

// Empty text gives no parts, but empty parts inside or at the end are kept: "a,,b," split at
// commas gives "a", "", "b" and "".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    std::size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

// The substr call stops at the end of the text, so a text shorter than the prefix compares
// unequal; an empty prefix matches everything.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Takes off one pair at most, and only when both ends are the same character out of quotes. The
// size test keeps a lone quote, which is its own first and last character.
std::string StripQuotes(std::string_view v, std::string_view quotes) {
  if (v.size() >= 2 && v.front() == v.back() && quotes.find(v.front()) != std::string_view::npos) {
    return std::string(v.substr(1, v.size() - 2));
  }
  return std::string(v);
}

// The width is a minimum: 7 at width 3 gives "007", while 1234 stays whole.
std::string ZeroPadded(std::int64_t n, std::size_t width) {
  std::string text = std::to_string(n);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace vostrel
