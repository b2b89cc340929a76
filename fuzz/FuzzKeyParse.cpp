// The parse steps of a key on raw bytes, each held against a plain reading
// of the key format written here: the signature check and the stripped
// body, the header's serial number, the licence fields and the product.
// The references search naively and erase byte by byte, which is slow but
// hard to get wrong.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "FuzzSupport.h"
#include "keys/KeyParser.h"

namespace {

using vostrel::Date;
using vostrel::KeyRecord;
using vostrel::NoDate;
using vostrel::fuzz::AsciiEqualIgnoringCase;
using vostrel::fuzz::Bytes;

constexpr std::uint8_t Sig1Marker[4] = {0x0D, 0x0A, 0x3B, 0x20};
constexpr std::uint8_t Sig2Marker[4] = {0x0D, 0x0A, 0x3B, 0x3A};
// Begins each field that FindField looks for. In the stored file an FF after these four bytes is
// an escape, which ReferenceStrip removes.
constexpr std::uint8_t Marker[4] = {0x01, 0x00, 0x00, 0x09};

// The length test comes first, so a place too near the end gives false and memcmp never reads past
// the data.
bool At(const Bytes& d, std::size_t at, const std::uint8_t* p, std::size_t n) {
  return at + n <= d.size() && std::memcmp(d.data() + at, p, n) == 0;
}

// Writing the limit as i + n <= size, not i <= size - n, keeps data shorter than the pattern from
// wrapping round. Such data gives no hits.
std::vector<std::size_t> Occurrences(const Bytes& d, const std::uint8_t* p, std::size_t n) {
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i + n <= d.size(); ++i)
    if (At(d, i, p, n)) hits.push_back(i);
  return hits;
}

bool HasZero(const Bytes& d, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (d[i] == 0) return true;
  return false;
}

// The signature check of the format description, for files of at least 158
// bytes (where both blocks have their place). Sets whether Signature2 counts
// as present, which moves the interleaved groups.
bool ReferenceSignaturesOk(const Bytes& d, bool& signature2) {
  // Counted from the end: Signature1 is the last 64 bytes and Signature2 the 94 before them. With
  // L = 158, Signature2 takes bytes 0 to 93, its closing 25 25 at 92 and 93, and Signature1 bytes
  // 94 to 157.
  const std::size_t L = d.size();
  bool ok = true;
  if (!At(d, L - 64, Sig1Marker, 4) || d[L - 2] != 0xAD || d[L - 1] != 0xAD || HasZero(d, L - 64, L))
    ok = false;
  // The marker in its proper place is one hit, so a second one anywhere in the file refuses it.
  if (Occurrences(d, Sig1Marker, 4).size() > 1) ok = false;
  const std::size_t s2 = L - 158;
  const bool begins = At(d, s2, Sig2Marker, 4);
  const bool ends = d[L - 66] == 0x25 && d[L - 65] == 0x25;
  const std::size_t s2Count = Occurrences(d, Sig2Marker, 4).size();
  // A single trace of Signature2 makes it count as present, and then the whole block must be
  // right. The flag is set even when the check fails, because the strip depends on it whatever the
  // verdict.
  signature2 = begins || ends || s2Count > 0;
  if (signature2 && (!begins || !ends || HasZero(d, s2, L - 64))) ok = false;
  if (s2Count > 1) ok = false;
  return ok;
}

// The body as the format stores it, without the interleaved groups and the
// FF escapes; positions counted from 1 as the description counts them.
Bytes ReferenceStrip(Bytes d, bool signature2) {
  // The first group is at position 1072 with Signature2 and at 1073 without it. Each erase moves
  // the rest down by four, so a step of 1020 here is 1024 bytes in the stored file.
  long n = signature2 ? 52 : 53;
  for (;;) {
    n += 1020;
    // The limit is taken anew from the shrinking size. At the largest n allowed, size - 67, the
    // erase ends just before the last 64 bytes, so Signature1 stays whole.
    if (n > static_cast<long>(d.size()) - 67) break;
    d.erase(d.begin() + (n - 1), d.begin() + (n + 3));
  }
  Bytes out;
  // Escapes are undone after the groups are gone, since a group may lie in the middle of a marker.
  // 01 00 00 09 FF 10 becomes 01 00 00 09 10. One FF is dropped per marker, so a second one stays
  // as data.
  for (std::size_t i = 0; i < d.size();) {
    if (At(d, i, Marker, 4) && i + 4 < d.size() && d[i + 4] == 0xFF) {
      out.insert(out.end(), d.begin() + static_cast<long>(i), d.begin() + static_cast<long>(i) + 4);
      i += 5;
    } else {
      out.push_back(d[i++]);
    }
  }
  return out;
}

// First (or last) offset of 01 00 00 09 + tag.
std::optional<std::size_t> FindField(const Bytes& d, const std::uint8_t* tag, bool last) {
  // The result is the offset of the marker, and the field's value begins nine bytes later. The
  // choice goes by position alone: when the chosen occurrence is too near the end, callers treat
  // the field as unusable and try no other.
  std::optional<std::size_t> found;
  for (std::size_t p = 0; p + 9 <= d.size(); ++p) {
    if (At(d, p, Marker, 4) && At(d, p + 4, tag, 5)) {
      found = p;
      if (!last) break;
    }
  }
  return found;
}

// Lowest byte first: 2C 01 gives 300. The caller must make sure that count bytes, at most four,
// are there.
std::uint32_t Le(const Bytes& d, std::size_t at, int count) {
  std::uint32_t v = 0;
  for (int i = 0; i < count; ++i)
    v |= static_cast<std::uint32_t>(d[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}

// Needs seven bytes from at: the year in two, the month at + 2 and the day at + 6; the three
// between are not looked at. DF 07 02 with day 1D is 29 February 2015, which gives NoDate because
// 2015 is no leap year.
Date ReferenceDate(const Bytes& d, std::size_t at) {
  const int year = d[at] + 256 * d[at + 1];
  const unsigned month = d[at + 2];
  const unsigned day = d[at + 6];
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return NoDate;
  static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const unsigned monthLength = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > monthLength) return NoDate;
  return Date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
}

bool IsHexDigit(std::uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Goes through the refusals in order and returns at the first, since the fields checked later have
// a defined value only when the earlier parts are sound.
void CheckHeader(const Bytes& d, const KeyRecord& r, bool ok) {
  std::optional<std::size_t> a, b;
  for (std::size_t i = 0; i + 1 < d.size(); ++i) {
    if (d[i] != 0x0D || d[i + 1] != 0x0A) continue;
    if (!a) {
      a = i;
    } else if (i >= *a + 1) {
      b = i;
      break;
    }
  }
  // The first line break must be at byte 6, so the serial line begins at byte 8, and it must end
  // at byte 10 to 63. Passing this also ensures that the reads below stay inside the data.
  if (!a || *a != 6 || !b || *b < 10 || *b > 63) {
    FUZZ_CHECK(!ok && r.SerialText.empty() && r.SerialHex.empty(), "a header without its lines is refused");
    return;
  }
  // A wrong magic does not end the check here: the serial fields are still expected to be filled,
  // and the magic decides the verdict at the end.
  const bool magic =
      AsciiEqualIgnoringCase(std::string_view(reinterpret_cast<const char*>(d.data()), 4), "KLsw");
  const std::string_view line(reinterpret_cast<const char*>(d.data()) + 8, *b - 8);
  if (line.size() < 13 || !AsciiEqualIgnoringCase(line.substr(0, 13), "Serial Number")) {
    FUZZ_CHECK(!ok && r.SerialText.empty(), "a line without \"Serial Number\" is refused");
    return;
  }
  FUZZ_CHECK(vostrel::fuzz::IsValidUtf8(r.SerialText), "the serial text is UTF-8");
  // The line has at least 13 characters by now, so taking eight from its end cannot wrap. With no
  // number after "Serial Number" these are "l Number", which is not hexadecimal.
  const std::string_view last8 = line.substr(line.size() - 8);
  bool hex = true;
  for (char c : last8) hex = hex && IsHexDigit(static_cast<std::uint8_t>(c));
  if (!hex) {
    FUZZ_CHECK(!ok, "a serial number that is not hexadecimal is refused");
    return;
  }
  std::string upper(last8);
  for (char& c : upper)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  FUZZ_CHECK(r.SerialHex == upper, "SerialHex is the last eight characters, upper-cased");
  // Values from 80000000 up turn negative: FFFFFFFE is -2.
  const auto value = static_cast<std::int32_t>(std::strtoul(upper.c_str(), nullptr, 16));
  FUZZ_CHECK(r.SerialNumber == value, "SerialNumber is SerialHex as a signed 32-bit number");
  FUZZ_CHECK(ok == magic, "a sound header fails on the magic alone");
}

void CheckLicenceFields(const Bytes& d, const KeyRecord& r, bool fixDate, bool ok) {
  namespace kf = vostrel::keyformat;
  const std::size_t D = d.size();
  // A field needs 33 bytes from its marker to the end of the data, even where its value is much
  // shorter. This also covers the reads at + 9 below.
  auto usable = [D](std::optional<std::size_t> p) { return p && *p + 33 <= D; };
  // Gathers the verdict without stopping, because the parser must fill the later fields even when
  // an earlier one is bad.
  bool expected = true;

  const auto created = FindField(d, kf::TagCreatedOn, false);
  const Date createdOn = usable(created) ? ReferenceDate(d, *created + 9) : NoDate;
  FUZZ_CHECK(r.CreatedOn == createdOn, "CreatedOn is the first usable date");
  expected = expected && createdOn != NoDate;

  const auto expires = FindField(d, kf::TagExpiresOn, false);
  const Date expiresOn = usable(expires) ? ReferenceDate(d, *expires + 9) : NoDate;
  FUZZ_CHECK(r.ExpiresOn == expiresOn, "ExpiresOn is the first usable date");
  expected = expected && expiresOn != NoDate;
  if (expiresOn == NoDate) {
    FUZZ_CHECK(r.EffectiveExpiry == NoDate, "no expiry, no effective expiry");
  } else {
    // Adding through sys_days carries over month and year ends: 30 December 2015 becomes 1 January
    // 2016.
    const Date effective =
        fixDate ? Date{std::chrono::sys_days{expiresOn} + std::chrono::days{2}} : expiresOn;
    FUZZ_CHECK(r.EffectiveExpiry == effective, "the effective expiry adds two days with FixDate");
  }

  const auto validity = FindField(d, kf::TagValidityDays, true);
  if (usable(validity)) {
    // A number outside 7 to 1830 is still expected in the record; it just fails the verdict. The
    // licence count below works the same way.
    const auto days = static_cast<std::int32_t>(Le(d, *validity + 9, 2));
    FUZZ_CHECK(r.ValidityDays == days, "ValidityDays comes from the last occurrence");
    expected = expected && days >= 7 && days <= 1830;
  } else {
    expected = false;
  }

  const auto type = FindField(d, kf::TagLicenceType, false);
  if (usable(type) && d[*type + 9] >= 1 && d[*type + 9] <= 5) {
    FUZZ_CHECK(static_cast<int>(r.LicenceType) == d[*type + 9], "the licence type is its byte");
    FUZZ_CHECK(!r.LicenceTypeText.empty(), "a known licence type has its text");
  } else {
    FUZZ_CHECK(r.LicenceTypeText.empty() && r.ZeroSection.empty(), "an unknown licence type has no texts");
    expected = false;
  }

  const auto count = FindField(d, kf::TagLicenceCount, false);
  if (usable(count)) {
    const auto licences = static_cast<std::int32_t>(Le(d, *count + 9, 3));
    FUZZ_CHECK(r.LicenceCount == licences, "the licence count is three bytes");
    expected = expected && licences >= 1 && licences <= 100000;
  } else {
    expected = false;
  }
  FUZZ_CHECK(ok == expected, "the licence fields succeed exactly when every field is usable and valid");
}

// Relies on r.LicenceType as ParseLicenceFields left it, so that step must come first.
void CheckProduct(const Bytes& d, const KeyRecord& r, bool ok) {
  namespace kf = vostrel::keyformat;
  const std::size_t D = d.size();
  bool expected = true;

  const auto major = FindField(d, kf::TagProductMajor, false);
  std::int32_t majorValue = 0;
  if (major && *major + 33 <= D) {
    // The upper four bits are masked off: 0x1234 gives 0x234, which is 564.
    majorValue = static_cast<std::int32_t>(Le(d, *major + 9, 2) & 0x0FFF);
  } else {
    expected = false;
  }
  FUZZ_CHECK(r.ProductMajor == majorValue, "ProductMajor keeps the low 12 bits");

  const auto minor = FindField(d, kf::TagProductMinor, false);
  // Unlike the major number, this one needs more than 33 bytes, so a field with exactly 33 left
  // counts as absent. An absent minor number does not fail the product.
  const std::int32_t minorValue =
      minor && *minor + 33 < D ? static_cast<std::int32_t>(Le(d, *minor + 9, 2) & 0x0FFF) : 0;
  FUZZ_CHECK(r.ProductMinor == minorValue, "ProductMinor keeps the low 12 bits, 0 when absent");

  char id[32];
  // The widths are minimums: 7 and 5 give "0007-005", while 4095 and 4095 give nine characters,
  // which fit the buffer.
  std::snprintf(id, sizeof id, "%04d-%03d", majorValue, minorValue);
  FUZZ_CHECK(r.ProductId == id, "ProductId is major-minor with leading zeros");

  const auto name = FindField(d, kf::TagProductName, false);
  if (!name || *name + 33 > D) {
    expected = false;
  } else {
    const std::uint32_t n = Le(d, *name + 9, 2);
    // The text begins at + 11 after its two length bytes, and two more bytes must follow it, hence
    // 13. An empty name is refused.
    if (n == 0 || *name + n + 13 > D) {
      expected = false;
    } else {
      const std::string& text = r.ProductName;
      FUZZ_CHECK(vostrel::fuzz::IsValidUtf8(text), "the product name is UTF-8");
      // Its end may keep the blank before a ". " it was cut at.
      FUZZ_CHECK(text.empty() || text.front() != ' ', "the name does not begin with a blank");
      FUZZ_CHECK(text.find("  ") == std::string::npos, "runs of blanks are squeezed");
      FUZZ_CHECK(text.find(". ") == std::string::npos && text.find(" (") == std::string::npos,
                 "the name is cut before \". \" and \" (\"");
      // NfrBasis: a commercial key whose stored name has the word NFR among
      // blanks and parentheses.
      bool nfr = false;
      // The word is sought in the stored bytes, not in ProductName, which is cut before " (" and
      // would lose a "(NFR)".
      if (r.LicenceType == vostrel::LicenceType::Commercial) {
        std::string word;
        // Runs one step past the name with a blank in place of a character, so that a word at the
        // very end is compared too. Whole words count: "Kit (nfr)" matches and "NFRX" does not.
        for (std::uint32_t i = 0; i <= n; ++i) {
          const char c = i < n ? static_cast<char>(d[*name + 11 + i]) : ' ';
          if (c == ' ' || c == '(' || c == ')') {
            nfr = nfr || AsciiEqualIgnoringCase(word, "NFR");
            word.clear();
          } else {
            word += c;
          }
        }
      }
      FUZZ_CHECK(r.NfrBasis == nfr, "NfrBasis is the word NFR in a commercial key's name");
    }
  }
  FUZZ_CHECK(ok == expected, "the product succeeds exactly when major and name are usable");
}

}  // namespace

// One record passes through all the steps in order, and a failed step does not stop the later
// ones, so each parser also meets bodies that an earlier one refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyRecord r;
  r.Data.assign(data, data + size);
  r.DataLength = static_cast<std::int32_t>(size);
  // A header byte the parser never looks at picks the FixDate setting.
  const bool fixDate = size > 4 && (data[4] & 1) != 0;

  const bool signatures = vostrel::CheckSignatures(r);
  FUZZ_CHECK(r.DataLength >= 0 && static_cast<std::size_t>(r.DataLength) == r.Data.size(),
             "DataLength follows the stripped data");
  FUZZ_CHECK(r.Data.size() <= size, "stripping never adds bytes");
  if (size >= 158) {
    // Taken from the input again, because CheckSignatures has already stripped r.Data.
    const Bytes original(data, data + size);
    bool signature2 = false;
    const bool expected = ReferenceSignaturesOk(original, signature2);
    FUZZ_CHECK(signatures == expected, "the signature check follows the block layout");
    FUZZ_CHECK(r.Data == ReferenceStrip(original, signature2), "the groups and escapes are stripped exactly");
  }

  // The references read this copy, and the last check compares against it to show that the parsers
  // left the data alone.
  const Bytes body = r.Data;
  const bool header = vostrel::ParseKeyHeader(r);
  CheckHeader(body, r, header);
  const bool licence = vostrel::ParseLicenceFields(r, fixDate);
  CheckLicenceFields(body, r, fixDate, licence);
  const bool product = vostrel::ParseProduct(r);
  CheckProduct(body, r, product);
  FUZZ_CHECK(r.Data == body, "only the signature step changes the data");
  return 0;
}
