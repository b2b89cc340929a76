/*
 * Answers lookups by key from an INI file on disk. SetINIFile or SetFilePath must first set the
 * path and section; while the path is empty, ReadINIString returns its default. Otherwise it loads
 * the whole file, decodes it to UTF-8, scans it line by line for the key and cuts the value to
 * length. ReadINILong builds on that text: it parses decimal digits without floating point, rounds
 * them to 32 bits and applies the range. No file content is kept between calls, so a later read
 * sees changes made on disk.
 */
#include "settings/IniFile.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace fs = std::filesystem;

namespace {

// Far more than any settings file holds; a larger file is not read at all.
constexpr std::uintmax_t kMaxIniSize = 16 * 1024 * 1024;
constexpr std::size_t kMaxValueLength = 2047;

// Joins bytes in pairs, low byte first; an odd byte at the end is dropped. Surrogate pairs become
// one character, and a surrogate without its partner becomes U+FFFD, so no surrogate reaches
// FromU32.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::u32string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      char32_t low =
          static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step of i skips the low half, which would otherwise be read again as a lone
        // surrogate.
        text += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
        continue;
      }
    }
    text += (unit >= 0xD800 && unit <= 0xDFFF) ? char32_t{0xFFFD} : unit;
  }
  return FromU32(text);
}

// The file's text in UTF-8: the ANSI code page unless a byte-order mark says
// otherwise, as the Windows reader does.
std::optional<std::string> ReadIniText(const fs::path& path) {
  std::optional<Bytes> data = ReadWholeFile(path, kMaxIniSize);
  if (!data) return std::nullopt;
  std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
  // The byte-order mark is cut off here and below so that it does not become part of the first
  // line.
  if (bytes.starts_with("\xEF\xBB\xBF")) return ValidUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return Utf16LeToUtf8(bytes.substr(2));
  return Cp1251ToUtf8(bytes);
}

// Ends the value at its first NUL, then limits it by code points rather than bytes, so a cut never
// splits a multi-byte UTF-8 character.
std::string CutValue(std::string value) {
  std::size_t nul = value.find('\0');
  if (nul != std::string::npos) value.resize(nul);
  std::u32string chars = ToU32(value);
  if (chars.size() > kMaxValueLength) {
    chars.resize(kMaxValueLength);
    return FromU32(chars);
  }
  return value;
}

// Finds the value of key in the first section called section.
std::optional<std::string> FindValue(const std::string& text, const std::string& section,
                                     const std::string& key) {
  const std::string wantedSection = UpperCase(Trim(section));
  const std::string wantedKey = UpperCase(Trim(key));
  bool inSection = false;
  bool sectionSeen = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Either character ends a line, so CR LF yields an extra empty line, which is skipped below.
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (inSection) return std::nullopt;  // only the first section of that name counts
      std::size_t close = line.rfind(']');
      // The last bracket closes the name and anything after it is ignored; without one the name
      // runs to the end of the line. For "[Vostrel]" close is 8, so 7 characters are taken from
      // index 1.
      std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      inSection = !sectionSeen && UpperCase(name) == wantedSection;
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    // Splitting at the first equals sign lets the value itself contain more of them.
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (UpperCase(Trim(line.substr(0, equals))) != wantedKey) continue;
    return StripQuotes(Trim(line.substr(equals + 1)), "\"'");
  }
  return std::nullopt;
}

// A decimal number as digits and a power of ten: value = digits * 10^exponent.
struct Decimal {
  bool Negative = false;
  std::string Digits;
  long long Exponent = 0;
};

// Collects the digits on both sides of the point and lowers Exponent for each one after it:
// "12.50e1" gives Digits "1250" and Exponent -2 + 1 = -1, which is 125. Both "5." and ".5" pass; a
// text without digits, an "e" without an exponent or trailing characters give nothing.
std::optional<Decimal> ParseDecimal(std::string_view text) {
  Decimal d;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.Negative = text[i++] == '-';
  bool anyDigit = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    d.Digits += text[i++];
    anyDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      d.Digits += text[i++];
      --d.Exponent;
      anyDigit = true;
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // Anything beyond this is far outside 32 bits (or rounds to zero) anyway.
      if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    d.Exponent += negative ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;
  return d;
}

// Rounds half to even; nothing when the result does not fit in 32 bits.
std::optional<std::int32_t> ToInt32(const Decimal& d) {
  std::size_t first = d.Digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  std::string digits = d.Digits.substr(first);
  long long exponent = d.Exponent;
  // Trailing zeros carry no value; dropping them keeps the exponent small.
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
  long long intLength = static_cast<long long>(digits.size()) + exponent;
  // Ten digits are enough for any 32-bit value, and stopping here keeps magnitude below 10^10, so
  // the loop cannot overflow or run long on a huge exponent.
  if (intLength > 10) return std::nullopt;
  long long magnitude = 0;
  for (long long k = 0; k < intLength; ++k) {
    // Positions past the stored digits count as zeros: "1e3" has digits "1" and intLength 4,
    // giving 1000.
    magnitude = magnitude * 10 + (k < static_cast<long long>(digits.size()) ? digits[k] - '0' : 0);
  }
  // Below 0.1 in size: rounds to zero.
  if (intLength < 0) return 0;
  std::string fraction = digits.substr(
      static_cast<std::size_t>(std::min<long long>(intLength, static_cast<long long>(digits.size()))));
  if (!fraction.empty()) {
    char lead = fraction.front();
    bool restNonZero = fraction.find_first_not_of('0', 1) != std::string::npos;
    // An exact half goes up only from an odd number: 12.5 stays 12 and 13.5 becomes 14, while
    // 12.51 becomes 13 because of the digit after the 5.
    if (lead > '5' || (lead == '5' && restNonZero) || (lead == '5' && magnitude % 2 == 1)) ++magnitude;
  }
  if (d.Negative) magnitude = -magnitude;
  // Checked after rounding and with the sign applied, since rounding can push 2147483647.5 out of
  // range while -2147483648 still fits.
  if (magnitude < INT32_MIN || magnitude > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(magnitude);
}

}  // namespace

void IniFile::SetINIFile(IniBaseFolder baseKind, const fs::path& programFolder, const std::string& subFolder,
                         const std::string& fileName, bool create, const std::string& section) {
  // Only the program's folder has a meaning here; see the header.
  (void)baseKind;
  fs::path folder = programFolder;
  if (!subFolder.empty()) folder /= PathFromUtf8(subFolder);
  if (create) {
    // A failure to create the folder is not reported; the call only records where the file lies.
    std::error_code ec;
    fs::create_directories(folder, ec);
  }
  std::string name = fileName;
  if (name.find('.') == std::string::npos) name += ".ini";
  path_ = folder / PathFromUtf8(name);
  if (!section.empty()) section_ = section;
}

void IniFile::SetFilePath(const fs::path& file, const std::string& section) {
  path_ = file;
  if (!section.empty()) section_ = section;
}

bool IniFile::INIFileExists() const {
  std::error_code ec;
  return !path_.empty() && fs::exists(path_, ec) && !fs::is_directory(path_, ec);
}

// The default comes back exactly as given; only a value found in the file goes through CutValue.
std::string IniFile::ReadINIString(const std::string& key, const std::string& defaultText) const {
  if (path_.empty()) return defaultText;
  std::optional<std::string> text = ReadIniText(path_);
  if (!text) return defaultText;
  std::optional<std::string> value = FindValue(*text, section_, key);
  if (!value) return defaultText;
  return CutValue(*value);
}

// The default travels as text through the same parsing and range check when the key is missing. A
// default outside the range is therefore clamped if clamp is set, but returned unchanged when the
// file's text is not a number.
std::int32_t IniFile::ReadINILong(const std::string& key, std::int32_t defaultValue, std::int32_t minimum,
                                  std::int32_t maximum, bool clamp) const {
  std::string text = Trim(ReadINIString(key, std::to_string(defaultValue)));
  std::optional<Decimal> decimal = ParseDecimal(text);
  if (!decimal) return defaultValue;
  std::optional<std::int32_t> value = ToInt32(*decimal);
  if (!value) return defaultValue;
  if (*value < minimum) return clamp ? minimum : defaultValue;
  if (*value > maximum) return clamp ? maximum : defaultValue;
  return *value;
}

}  // namespace vostrel
