/*
 * Turns the bytes of one key file into record fields, in steps that hand everything on through the
 * KeyRecord. LoadKeyFile fills Data, CheckSignatures tests the two blocks at the end and then
 * shortens Data in place, and the parsers read the header line and the tagged fields from what
 * remains. That order matters: a leftover 4-byte group or FF inside a marker or tag would hide the
 * field from FindFields. Failed checks mostly just turn the answer to false while the step goes on
 * filling what it can.
 */
#include "keys/KeyParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "shared/FileIo.h"
#include "shared/Md5.h"
#include "shared/Text.h"

namespace vostrel {

namespace {

// The largest size_t value, so it has to be tested before an offset is added: npos + 33 would wrap
// round to 32 and look like a valid position.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

using ByteSpan = std::span<const std::uint8_t>;

// The part of Data that the record says is in use.
std::size_t UsedLength(const KeyRecord& record) {
  // Tested before the cast, because a negative length would turn into a huge unsigned one.
  if (record.DataLength <= 0) return 0;
  return std::min(static_cast<std::size_t>(record.DataLength), record.Data.size());
}

// Data and DataLength change together here, since UsedLength takes the smaller of the two.
void SetLength(KeyRecord& record, std::size_t length) {
  record.Data.resize(length);
  record.DataLength = static_cast<std::int32_t>(length);
}

// Comparing n with what is left after at avoids the sum at + n, which could wrap. The order of the
// tests keeps the subtraction from going below zero.
bool Equal(ByteSpan data, std::size_t at, const std::uint8_t* pattern, std::size_t n) {
  return at <= data.size() && n <= data.size() - at && std::memcmp(data.data() + at, pattern, n) == 0;
}

// Offset of the first occurrence of pattern (n >= 1) at or after from.
std::size_t FindFirst(ByteSpan data, const std::uint8_t* pattern, std::size_t n, std::size_t from = 0) {
  // The size test also protects the subtraction below, which would wrap for data shorter than the
  // pattern.
  if (n == 0 || data.size() < n) return npos;
  const std::size_t lastStart = data.size() - n;
  std::size_t i = from;
  while (i <= lastStart) {
    // Looks for the first byte only where the whole pattern still fits, so memcmp stays inside the
    // data. With 10 bytes and a pattern of 4, lastStart is 6 and a search from 0 covers 7
    // positions.
    const void* hit = std::memchr(data.data() + i, pattern[0], lastStart - i + 1);
    if (hit == nullptr) return npos;
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data.data());
    if (std::memcmp(data.data() + i, pattern, n) == 0) return i;
    ++i;
  }
  return npos;
}

// Whether pattern occurs again after its first occurrence at first (npos:
// none at all). Asked forwards from the first hit: a key's markers sit at
// its end, so a backward search from the end would find nothing quickly
// only in a key that has them.
bool OccursAgain(ByteSpan data, std::size_t first, const std::uint8_t* pattern, std::size_t n) {
  return first != npos && FindFirst(data, pattern, n, first + 1) != npos;
}

// memmove that accepts the null pointer of an empty buffer.
void MoveBytes(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  if (count != 0 && to != from) std::memmove(to, from, count);
}

// Does no bounds check of its own: from + count must lie within data. CheckSignatures calls it
// after it has compared the length with the block sizes.
bool HasZero(ByteSpan data, std::size_t from, std::size_t count) {
  return std::memchr(data.data() + from, 0, count) != nullptr;
}

// The cast is needed where plain char is signed: bytes from 0x80 up would be negative there and
// pass as ASCII.
bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Windows-1251 bytes as UTF-8; plain ASCII needs no conversion.
std::string DecodeText(std::string_view bytes) {
  return IsAscii(bytes) ? std::string(bytes) : Cp1251ToUtf8(bytes);
}

std::string UpperText(std::string_view utf8) {
  if (!IsAscii(utf8)) return UpperCase(utf8);
  std::string out(utf8);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Where the fields of the body begin: the first occurrence of each tag and
// the last occurrence of the validity period, found in one pass.
enum FieldIndex {
  // The values index the arrays of FieldHits, so they must run from 0 without gaps and FieldCount
  // must stay last.
  FieldCreatedOn,
  FieldExpiresOn,
  FieldValidityDays,
  FieldLicenceType,
  FieldLicenceCount,
  FieldProductMajor,
  FieldProductMinor,
  FieldProductName,
  FieldCount
};

// Offsets point at the marker, not at the value behind it. A tag seen once has the same offset in
// both arrays, a tag never seen has npos in both.
struct FieldHits {
  std::size_t First[FieldCount];
  std::size_t Last[FieldCount];
};

const std::uint8_t* TagOf(int field) {
  switch (field) {
    case FieldCreatedOn: return keyformat::TagCreatedOn;
    case FieldExpiresOn: return keyformat::TagExpiresOn;
    case FieldValidityDays: return keyformat::TagValidityDays;
    case FieldLicenceType: return keyformat::TagLicenceType;
    case FieldLicenceCount: return keyformat::TagLicenceCount;
    case FieldProductMajor: return keyformat::TagProductMajor;
    case FieldProductMinor: return keyformat::TagProductMinor;
    default: return keyformat::TagProductName;
  }
}

// Hops from marker to marker and sorts each hit by its tag, so all eight fields cost a single
// pass. Markers with an unknown tag are passed over.
FieldHits FindFields(ByteSpan data) {
  FieldHits hits;
  std::fill(std::begin(hits.First), std::end(hits.First), npos);
  std::fill(std::begin(hits.Last), std::end(hits.Last), npos);
  constexpr std::size_t patternLength = 9;
  std::size_t p = 0;
  while ((p = FindFirst(data, keyformat::FieldMarker, 4, p)) != npos) {
    // A marker too close to the end has no room for its tag, and reading the tag byte at p + 5
    // could leave the data.
    if (data.size() - p >= patternLength) {
      // The second tag byte tells the fields apart; the rest confirms.
      int field = -1;
      // In 01 00 00 09 01 0F 00 01 0B the byte at offset 5 is 0F, which selects the creation date;
      // memcmp then checks all five tag bytes.
      switch (data[p + 5]) {
        case 0x0F: field = FieldCreatedOn; break;
        case 0x04: field = FieldExpiresOn; break;
        case 0x03: field = FieldValidityDays; break;
        case 0x19: field = FieldLicenceType; break;
        case 0x07: field = FieldLicenceCount; break;
        case 0x0E: field = FieldProductMajor; break;
        case 0x1B: field = FieldProductMinor; break;
        case 0x0D: field = FieldProductName; break;
        default: break;
      }
      if (field >= 0 && std::memcmp(data.data() + p + 4, TagOf(field), 5) == 0) {
        // The first offset is set once and then kept, while the last one moves on with every hit.
        if (hits.First[field] == npos) hits.First[field] = p;
        hits.Last[field] = p;
      }
    }
    p += 4;  // the marker cannot overlap itself
  }
  return hits;
}

// A field is usable only when 33 bytes from its pattern's start lie inside
// the data (the product minor wants one byte more).
bool Usable(std::size_t p, std::size_t length) { return p != npos && p + 33 <= length; }
// With 133 bytes of data, a field at offset 100 passes Usable (133 <= 133) but fails here.
bool UsableStrict(std::size_t p, std::size_t length) { return p != npos && p + 33 < length; }

// Four marker bytes and five tag bytes come before the value.
constexpr std::size_t ValueOffset = 9;

// "\u0412ETA" and "\u0422RIAL" begin with Cyrillic letters on purpose.
constexpr std::string_view WordBeta = "\u0412ETA";
constexpr std::string_view WordTrial = "\u0422RIAL";

}  // namespace

// Bytes outside the ASCII letters must be equal as they are. An empty prefix matches any text.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiUpper(text[i]) != AsciiUpper(prefix[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return StartsWithIgnoringCase(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                prefix);
}

std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> data, std::size_t position, int count) {
  std::uint32_t value = 0;
  // More than four bytes would shift past the 32 bits of the result.
  const int n = std::min(count, 4);
  for (int i = 0; i < n; ++i) {
    // Stopping here leaves the missing high bytes at zero: a two-byte read with only 2C left gives
    // 44.
    if (position >= data.size() || static_cast<std::size_t>(i) >= data.size() - position) break;
    value |= static_cast<std::uint32_t>(data[position + static_cast<std::size_t>(i)]) << (8 * i);
  }
  return value;
}

// Bytes D8 07 03 at the start and 0F at index 6 give 216 + 256*7 = 2008, March, day 15. The bytes
// at index 3 to 5 are not looked at.
Date DecodeKeyDate(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 7) return NoDate;
  const int year = bytes[0] + 256 * bytes[1];
  const Date d{std::chrono::year{year}, std::chrono::month{bytes[2]}, std::chrono::day{bytes[6]}};
  // Rejects impossible days such as 30 February before the range comparison.
  if (!d.ok()) return NoDate;
  constexpr Date first{std::chrono::year{1980}, std::chrono::month{1}, std::chrono::day{1}};
  constexpr Date last{std::chrono::year{2099}, std::chrono::month{12}, std::chrono::day{31}};
  if (d < first || d > last) return NoDate;
  return d;
}

// The widths are minimums, so 5 and 7 give "0005-007" while longer numbers stay whole. Two
// 11-character integers, the dash and the closing zero take 24 bytes, so the buffer has room for
// any pair.
std::string FormatProductId(std::int32_t major, std::int32_t minor) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%03d", static_cast<int>(major), static_cast<int>(minor));
  return buffer;
}

std::string_view LicenceTypeWord(LicenceType type) {
  switch (type) {
    case LicenceType::Beta: return WordBeta;
    case LicenceType::Trial: return WordTrial;
    case LicenceType::Nfr: return "NFR";
    case LicenceType::Oem: return "OEM";
    default: return {};
  }
}

// ParseLicenceFields takes an empty result as the sign of an unknown type, so a new type needs a
// text here to be accepted.
std::string_view LicenceTypeTextOf(LicenceType type) {
  switch (type) {
    case LicenceType::Commercial: return "коммерческая";
    case LicenceType::Beta: return "для бета-тестирования (\u0412ETA)";
    case LicenceType::Trial: return "пробная (\u0422RIAL)";
    case LicenceType::Nfr: return "не для продажи (NFR)";
    case LicenceType::Oem: return "для поставщиков оборудования (OEM)";
    default: return {};
  }
}

// The underscore is part of the text because BuildNewName puts it straight in front of the product
// name.
std::string_view ZeroSectionOf(LicenceType type) {
  switch (type) {
    case LicenceType::Beta: return "\u0412ETA_";
    case LicenceType::Trial: return "\u0422RIAL_";
    case LicenceType::Nfr: return "NFR_";
    case LicenceType::Oem: return "OEM_";
    default: return {};
  }
}

// Clears the earlier results first, so that a record used again does not keep the length, kind or
// digest of another file when the read fails.
bool LoadKeyFile(KeyRecord& record, KeyDigest digest, SizedFileReader* reader) {
  record.DataLength = 0;
  record.IsKeyFile = false;
  record.Digest.reset();

  // Not a regular file (a folder, a device, a pipe) or not there: size 0.
  // Fails as well when the file shrank while it was read.
  std::uintmax_t size = 0;
  constexpr auto smallest = static_cast<std::uintmax_t>(SmallestKeyFile);
  constexpr auto largest = static_cast<std::uintmax_t>(LargestKeyFile);
  const bool read = reader != nullptr ? reader->Read(record.Path, smallest, largest, size, record.Data)
                                      : ReadSizedFile(record.Path, smallest, largest, size, record.Data);
  // Set before the failure test, so the report can show a size even for a file that was refused.
  record.FileSize = static_cast<std::int64_t>(size);
  if (!read) return false;
  record.DataLength = static_cast<std::int32_t>(size);

  ByteSpan data(record.Data);
  // Wider than ParseKeyHeader, which accepts KLsw alone. A file starting with KLKF therefore
  // counts as a key file but fails to parse, and ends up as unknown format instead of not a key.
  record.IsKeyFile = StartsWithIgnoringCase(data, "KLsw") || StartsWithIgnoringCase(data, "KLKF") ||
                     StartsWithIgnoringCase(data, "AVP ");
  // The digest must be taken now, over the file as read, because CheckSignatures rewrites Data.
  if (record.IsKeyFile && digest == KeyDigest::Now) record.Digest = Md5(data);
  return true;
}

// Collects every failed check in ok instead of returning, because the stripping below has to run
// in any case. Call it once per load: on bytes already stripped it would cut out further groups.
bool CheckSignatures(KeyRecord& record) {
  const std::size_t length = UsedLength(record);
  ByteSpan data(record.Data.data(), length);
  bool ok = true;

  // Signature1: the last 64 bytes, one marker in the whole file.
  if (length < keyformat::Signature1Length) {
    ok = false;
  } else {
    // In a 1000-byte file the block starts at 936 and bytes 998 and 999 must be AD. No byte of the
    // block may be zero.
    const std::size_t s1 = length - keyformat::Signature1Length;
    if (!Equal(data, s1, keyformat::Signature1Marker, 4) || data[length - 2] != 0xAD ||
        data[length - 1] != 0xAD || HasZero(data, s1, keyformat::Signature1Length)) {
      ok = false;
    }
  }
  if (OccursAgain(data, FindFirst(data, keyformat::Signature1Marker, 4), keyformat::Signature1Marker, 4))
    ok = false;

  // Signature2: the 94 bytes before Signature1, optional.
  const std::size_t firstS2 = FindFirst(data, keyformat::Signature2Marker, 4);
  // 64 + 94 = 158 bytes; in a 1000-byte file the second block then runs from 842 to 935.
  const std::size_t tailLength = keyformat::Signature1Length + keyformat::Signature2Length;
  bool signature2 = firstS2 != npos;
  bool s2Begins = false;
  bool s2Ends = false;
  if (length >= tailLength) {
    const std::size_t s2 = length - tailLength;
    const std::size_t s2End = length - keyformat::Signature1Length;  // one past its last byte
    s2Begins = Equal(data, s2, keyformat::Signature2Marker, 4);
    s2Ends = data[s2End - 2] == 0x25 && data[s2End - 1] == 0x25;
    // One sign of the block is enough to treat it as present: a marker anywhere, the right start
    // or the right end. From then on start, end and content must all be right.
    signature2 = signature2 || s2Begins || s2Ends;
    if (signature2 && (!s2Begins || !s2Ends || HasZero(data, s2, keyformat::Signature2Length))) ok = false;
  } else if (signature2) {
    ok = false;  // a marker but no room for the block
  }
  if (OccursAgain(data, firstS2, keyformat::Signature2Marker, 4)) ok = false;

  // Strip the 4-byte groups at every 1024 bytes, then the FF escapes.
  std::uint8_t* bytes = record.Data.data();
  std::size_t out = 0;
  std::size_t in = 0;
  // Offsets count in the unstripped bytes. The limit of 68 leaves room for the group itself and
  // the 64 signature bytes. With 3000 bytes and no second signature, groups go at 1072 and 2096,
  // and 3120 is past the end, so 2992 bytes stay.
  for (std::size_t group = signature2 ? 1071 : 1072; group + 68 <= length; group += 1024) {
    MoveBytes(bytes + out, bytes + in, group - in);
    out += group - in;
    in = group + 4;
  }
  // Copies the rest behind the last group, or everything when the data is too short to hold one.
  MoveBytes(bytes + out, bytes + in, length - in);
  out += length - in;

  // A second pass over the joined bytes, since a group could have split an escape sequence that is
  // whole only now.
  const std::size_t stripped = out;
  out = 0;
  in = 0;
  static constexpr std::uint8_t escaped[5] = {0x01, 0x00, 0x00, 0x09, 0xFF};
  ByteSpan view(bytes, stripped);
  while (in < stripped) {
    // The view is overwritten while it is searched. That works because out never gets ahead of in,
    // so the bytes from in onwards are still untouched.
    std::size_t hit = FindFirst(view, escaped, 5, in);
    // Keeps the four marker bytes and drops the FF: 01 00 00 09 FF 41 becomes 01 00 00 09 41.
    std::size_t copyEnd = hit == npos ? stripped : hit + 4;
    MoveBytes(bytes + out, bytes + in, copyEnd - in);
    out += copyEnd - in;
    in = hit == npos ? stripped : hit + 5;
  }
  SetLength(record, out);
  return ok;
}

// Expects six bytes, CR LF, then a line that starts with "Serial Number" and ends in eight hex
// digits. The serial texts are stored before the digits are checked, so they stay visible when
// that check fails.
bool ParseKeyHeader(KeyRecord& record) {
  const std::size_t length = UsedLength(record);
  ByteSpan data(record.Data.data(), length);
  static constexpr std::uint8_t crlf[2] = {0x0D, 0x0A};

  // The first CR LF must be at 6 and the serial line must end by 63; nothing
  // beyond offset 65 can matter.
  ByteSpan head = data.first(std::min<std::size_t>(length, 65));
  const std::size_t a = FindFirst(head, crlf, 2);
  if (a != 6) return false;
  const std::size_t b = FindFirst(head, crlf, 2, a + 1);
  // A CR LF at 63 fills bytes 63 and 64, the last two of head. The lower bound asks for at least
  // two characters on the line.
  if (b == npos || b < a + 4 || b > 63) return false;

  // Only noted here, so that the serial of a key with another opening is still read.
  bool ok = StartsWithIgnoringCase(data, "KLsw");

  const std::string_view line(reinterpret_cast<const char*>(data.data()) + a + 2, b - (a + 2));
  if (!StartsWithIgnoringCase(line, "Serial Number")) return false;

  const std::string_view serial = line.substr(line.size() > 20 ? line.size() - 20 : 0);
  record.SerialText = DecodeText(serial);
  record.SerialHex = UpperText(DecodeText(serial.substr(serial.size() > 8 ? serial.size() - 8 : 0)));

  const std::string& hex = record.SerialHex;
  std::uint32_t value = 0;
  // Checked after decoding, because a byte outside ASCII may become several in UTF-8 and change
  // the length.
  bool isHex = hex.size() == 8;
  for (char c : hex) {
    if (!isHex) break;
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      isHex = false;
      break;
    }
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  if (!isHex) return false;
  // Digits FFFFFFFF are stored as -1.
  record.SerialNumber = static_cast<std::int32_t>(value);  // two's complement, as the list stores it
  return ok;
}

// The fields are judged one by one, and a bad one does not keep the others from being read. Values
// out of range are stored all the same and only make the answer false.
bool ParseLicenceFields(KeyRecord& record, bool fixDate) {
  const std::size_t length = UsedLength(record);
  ByteSpan data(record.Data.data(), length);
  const FieldHits hits = FindFields(data);
  bool ok = true;

  auto dateAt = [&](std::size_t p) {
    return Usable(p, length) ? DecodeKeyDate(data.subspan(p + ValueOffset, 7)) : NoDate;
  };

  record.CreatedOn = dateAt(hits.First[FieldCreatedOn]);
  if (record.CreatedOn == NoDate) ok = false;

  record.ExpiresOn = dateAt(hits.First[FieldExpiresOn]);
  if (record.ExpiresOn == NoDate) {
    ok = false;
  } else {
    // With fixDate, 2008-03-15 becomes 2008-03-17. State and file name use this date, while the
    // report shows ExpiresOn.
    record.EffectiveExpiry = fixDate ? AddDays(record.ExpiresOn, 2) : record.ExpiresOn;
  }

  // The one field whose last occurrence counts; the others take their first.
  const std::size_t validity = hits.Last[FieldValidityDays];
  if (Usable(validity, length)) {
    // Bytes 6D 01 give 365.
    record.ValidityDays = static_cast<std::int32_t>(ReadLittleEndian(data, validity + ValueOffset, 2));
    if (record.ValidityDays < 7 || record.ValidityDays > 1830) ok = false;
  } else {
    ok = false;
  }

  const std::size_t type = hits.First[FieldLicenceType];
  if (Usable(type, length)) {
    // Any byte value is accepted by the cast; the empty text below exposes those outside the known
    // types.
    record.LicenceType = static_cast<LicenceType>(data[type + ValueOffset]);
    record.LicenceTypeText = LicenceTypeTextOf(record.LicenceType);
    record.ZeroSection = ZeroSectionOf(record.LicenceType);
    if (record.LicenceTypeText.empty()) ok = false;
  } else {
    ok = false;
  }

  const std::size_t count = hits.First[FieldLicenceCount];
  if (Usable(count, length)) {
    record.LicenceCount = static_cast<std::int32_t>(ReadLittleEndian(data, count + ValueOffset, 3));
    if (record.LicenceCount < 1 || record.LicenceCount > 100000) ok = false;
  } else {
    ok = false;
  }
  return ok;
}

bool ParseProduct(KeyRecord& record) {
  const std::size_t length = UsedLength(record);
  ByteSpan data(record.Data.data(), length);
  const FieldHits hits = FindFields(data);
  bool ok = true;

  const std::size_t major = hits.First[FieldProductMajor];
  if (Usable(major, length)) {
    // Only the low 12 bits count: CD 14 reads as 0x14CD and gives 0x4CD = 1229.
    record.ProductMajor = static_cast<std::int32_t>(ReadLittleEndian(data, major + ValueOffset, 2) & 0x0FFF);
  } else {
    ok = false;
  }

  // The minor number is optional: without it the product gets 0 and the step can still succeed.
  record.ProductMinor = 0;
  const std::size_t minor = hits.First[FieldProductMinor];
  if (UsableStrict(minor, length)) {
    record.ProductMinor = static_cast<std::int32_t>(ReadLittleEndian(data, minor + ValueOffset, 2) & 0x0FFF);
  }

  const std::size_t name = hits.First[FieldProductName];
  if (!Usable(name, length)) {
    ok = false;
  } else {
    const std::size_t n = ReadLittleEndian(data, name + ValueOffset, 2);
    // The text starts 11 bytes after the marker and two more bytes must follow it. For a name
    // field at 100 with 20 characters, the text takes 111 to 130 and the data must hold at least
    // 133 bytes.
    if (n == 0 || name + n + 13 > length) {
      ok = false;
    } else {
      const std::string_view raw(reinterpret_cast<const char*>(data.data()) + name + ValueOffset + 2, n);
      std::string text = SqueezeChar(DecodeText(raw), U' ');

      // Done on the full text, because the cuts below would remove a bracketed "(NFR)". Brackets
      // become blanks and a blank is added at both ends, so NFR is found as a whole word anywhere,
      // but not inside a longer one.
      if (record.LicenceType == LicenceType::Commercial) {
        std::string words = text;
        std::replace(words.begin(), words.end(), '(', ' ');
        std::replace(words.begin(), words.end(), ')', ' ');
        std::string padded(1, ' ');
        padded += UpperText(SqueezeChar(words, U' '));
        padded += ' ';
        record.NfrBasis = padded.find(" NFR ") != std::string::npos;
      }

      // The blank after the dot protects version numbers: "Suite 6.0. Base (1 year)" is cut to
      // "Suite 6.0".
      if (std::size_t cut = text.find(". "); cut != std::string::npos) text.resize(cut);
      if (std::size_t cut = text.find(" ("); cut != std::string::npos) text.resize(cut);
      record.ProductName = std::move(text);
    }
  }

  record.ProductId = FormatProductId(record.ProductMajor, record.ProductMinor);
  return ok;
}

}  // namespace vostrel
