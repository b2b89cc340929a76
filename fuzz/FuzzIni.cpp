// The settings file reader on any file: values are UTF-8 texts of at most
// 2047 characters without NUL or line breaks, numbers stay in their range
// or fall back to the default, and LoadSettings sets each option from
// exactly the number the reader gives. A plain decimal value (an integer,
// or one with a fraction) is held against its exact rounding, half to even.
// A file without any section holds no settings.
#include <climits>
#include <cstring>

#include "FuzzSupport.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "shared/Text.h"

namespace {

using namespace vostrel;

struct Key {
  const char* Name;
  std::int32_t Default, Minimum, Maximum;
  bool Clamp;
};

const Key kKeys[] = {
    {"SelectElapsing", -1, 0, 1, false}, {"ElapsingRange", 100, 10, 365, true},
    {"ExtraSorting", -1, 0, 1, false},   {"FixDate", -1, 0, 1, false},
    {"SimpleNames", 0, 0, 1, false},     {"LowCase", 0, 0, 1, false},
};

std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The number a plain decimal text stands for, rounded half to even; empty
// when the text is not of the form [sign] digits [. digits] or the number
// does not fit in 32 bits. Written from the rule, digit by digit.
std::optional<std::optional<std::int32_t>> PlainDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string whole, fraction;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') fraction += text[i++];
  }
  if (i != text.size() || (whole.empty() && fraction.empty())) return std::nullopt;  // not this form
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.size() > 11) return std::optional<std::int32_t>();  // far too large
  long long value = whole.empty() ? 0 : std::stoll(whole);
  if (!fraction.empty()) {
    const bool aboveHalf =
        fraction[0] > '5' || (fraction[0] == '5' && fraction.find_first_not_of('0', 1) != std::string::npos);
    const bool half = fraction[0] == '5' && fraction.find_first_not_of('0', 1) == std::string::npos;
    if (aboveHalf || (half && value % 2 == 1)) ++value;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::optional<std::int32_t>();
  return std::optional<std::int32_t>(static_cast<std::int32_t>(value));
}

// A default no settings file can hold.
constexpr std::string_view kMissing = "\x01missing";

void CheckKey(const IniFile& ini, const Key& key, bool noSection) {
  const std::string text = ini.ReadINIString(key.Name, std::string(kMissing));
  FUZZ_CHECK(fuzz::IsValidUtf8(text), "a value is UTF-8");
  FUZZ_CHECK(CodePoints(text) <= 2047, "a value has at most 2047 characters");
  FUZZ_CHECK(text.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos,
             "a value holds no NUL and no line break");
  if (noSection) FUZZ_CHECK(text == kMissing, "a file without sections holds no keys");

  const std::int32_t n = ini.ReadINILong(key.Name, key.Default, key.Minimum, key.Maximum, key.Clamp);
  FUZZ_CHECK(n == key.Default || (n >= key.Minimum && n <= key.Maximum),
             "a number is in range or the default");
  // A missing key reads as the default's digits, which are bounded too.
  const std::string value = text == kMissing ? std::to_string(key.Default) : text;
  if (const auto plain = PlainDecimal(Trim(value))) {
    std::int32_t expected = key.Default;
    if (*plain) {
      const std::int32_t v = **plain;
      expected = v < key.Minimum   ? (key.Clamp ? key.Minimum : key.Default)
                 : v > key.Maximum ? (key.Clamp ? key.Maximum : key.Default)
                                   : v;
    }
    FUZZ_CHECK(n == expected, "a plain decimal is rounded half to even, then bounded");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::filesystem::path path = fuzz::WriteScratchFile("Vostrel.ini", bytes);
  const bool noSection =
      std::string_view(reinterpret_cast<const char*>(data), size).find('[') == std::string_view::npos;

  IniFile ini;
  AppSettings settings;
  settings.UseFilter = true;  // LoadSettings must set every option afresh
  settings.UseAltNames = true;
  LoadSettings(settings, ini, fuzz::ScratchFolder(), "Vostrel");
  FUZZ_CHECK(ini.FilePath() == path && ini.Section() == "Vostrel", "the settings file is Vostrel.ini");

  for (const Key& key : kKeys) CheckKey(ini, key, noSection);
  CheckKey(ini, Key{"Other Key", 7, -3, 3, true}, noSection);

  const auto number = [&](int i) {
    const Key& k = kKeys[i];
    return ini.ReadINILong(k.Name, k.Default, k.Minimum, k.Maximum, k.Clamp);
  };
  FUZZ_CHECK(settings.SelectElapsing == (number(0) != 0), "SelectElapsing is the file's number");
  FUZZ_CHECK(settings.ElapsingRange == number(1), "ElapsingRange is the file's number");
  FUZZ_CHECK(settings.ElapsingRange >= 10 && settings.ElapsingRange <= 365, "ElapsingRange is 10 to 365");
  FUZZ_CHECK(settings.ExtraSorting == (number(2) != 0), "ExtraSorting is the file's number");
  FUZZ_CHECK(settings.FixDate == (number(3) != 0), "FixDate is the file's number");
  FUZZ_CHECK(settings.SimpleNames == (number(4) != 0), "SimpleNames is the file's number");
  FUZZ_CHECK(settings.LowCase == (number(5) != 0), "LowCase is the file's number");
  FUZZ_CHECK(!settings.UseFilter && !settings.UseAltNames && !settings.UANNoID, "the rest are defaults");
  FUZZ_CHECK(settings.Filter.Str == PresetHome.Str && settings.Filter.ByState == PresetHome.ByState,
             "the filter is the home preset");
  return 0;
}
