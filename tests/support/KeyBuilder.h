#pragma once
// Writes key files byte by byte from field values, for the tests, the
// benchmark and the sample key folder generator.
//
//   KeyFields k;                    // a working commercial KIS7 key by default
//   k.LicenceType = 3; k.LicenceCount = 10; k.Signature2 = true;
//   std::vector<std::uint8_t> bytes = BuildKey(k);    // or WriteKey(path, k)
//
// The builder knows the stored layout on its own (it does not use the
// engine's constants), so a test that reads a built key checks the reader
// against an independent description of the format:
//
//   "KLsw" | 2 header bytes | CR LF | serial line | CR LF | body | [Signature2] | Signature1
//
// The body is a run of field records (01 00 00 09, a 5-byte tag, the value)
// with an FF stored after every 01 00 00 09, and a 4-byte group inserted at
// every 1024 bytes from offset 1072 (1071 with Signature2) up to L - 68.
// Signature2 is CR LF ";:" + 88 bytes + "%%", Signature1 CR LF "; " + 58
// bytes + AD AD; their bytes are letters (never zero).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vostrel::test {

using KeyBytes = std::vector<std::uint8_t>;

// A date as a key stores it (year in two bytes, month, day); any numbers,
// so impossible dates can be written as well.
struct KeyDate {
  int Year = 0;
  int Month = 0;
  int Day = 0;
};

// The five tag bytes that follow 01 00 00 09 in a field record.
using FieldTag = std::array<std::uint8_t, 5>;
namespace tags {
inline constexpr FieldTag CreatedOn{0x01, 0x0F, 0x00, 0x01, 0x0B};
inline constexpr FieldTag ExpiresOn{0x01, 0x04, 0x00, 0x01, 0x0B};
inline constexpr FieldTag ValidityDays{0x01, 0x03, 0x00, 0x01, 0x09};
inline constexpr FieldTag LicenceType{0x01, 0x19, 0x00, 0x01, 0x09};
inline constexpr FieldTag LicenceCount{0x01, 0x07, 0x00, 0x01, 0x09};
inline constexpr FieldTag ProductMajor{0x01, 0x0E, 0x00, 0x01, 0x09};
inline constexpr FieldTag ProductMinor{0x01, 0x1B, 0x00, 0x01, 0x09};
inline constexpr FieldTag ProductName{0x01, 0x0D, 0x00, 0x01, 0x28};
}  // namespace tags

// Field values of one key. A field left empty (std::nullopt) is not written.
struct KeyFields {
  std::string Magic = "KLsw";                           // written as given, any length
  std::array<std::uint8_t, 2> HeaderBytes{0x00, 0x01};  // offsets 4 and 5
  std::string Serial = "0000-000000-1A2B3C4D";          // the end of the serial line
  std::string SerialLine;  // the whole line between the CR LFs; empty: "Serial Number: " + Serial

  std::optional<KeyDate> CreatedOn = KeyDate{2008, 1, 1};
  std::optional<KeyDate> ExpiresOn = KeyDate{2009, 1, 1};
  std::optional<std::uint16_t> ValidityDays = 365;
  std::optional<std::uint8_t> LicenceType = 1;       // 1 commercial .. 5 OEM
  std::optional<std::uint32_t> LicenceCount = 1;     // three bytes are written
  std::optional<std::uint16_t> ProductMajor = 1230;  // KIS7 by ID
  std::optional<std::uint16_t> ProductMinor = 851;
  std::optional<std::string> ProductName = "Kaspersky Internet Security 7.0";  // Windows-1251 bytes

  // Extra raw field records (see FieldRecord) before and after the fields
  // above, e.g. a second validity period; and filler bytes before them all,
  // to move the fields past the interleaved groups.
  std::vector<KeyBytes> FieldsBefore;
  std::vector<KeyBytes> FieldsAfter;
  std::size_t FillerBeforeFields = 0;

  // The file's exact length; 0 gives the smallest file that holds
  // everything, but at least 256 bytes (anything shorter is no key).
  // Filler goes at the end of the body.
  std::size_t TotalSize = 0;

  bool Signature1 = true;
  bool Signature2 = false;
  std::uint32_t SignatureSeed = 0;  // 0: derived from the serial, so keys differ
  bool EscapeMarkers = true;        // store FF after every 01 00 00 09
  bool InterleaveGroups = true;     // store the 4-byte groups
};

// 01 00 00 09 + tag + value (unescaped; BuildKey escapes).
KeyBytes FieldRecord(const FieldTag& tag, std::span<const std::uint8_t> value);
KeyBytes DateValue(const KeyDate& date);  // the 7 value bytes of a date
KeyBytes LittleEndian(std::uint32_t value, int bytes);

// The stored bytes of the key. Throws std::invalid_argument when TotalSize
// is too small for the content.
KeyBytes BuildKey(const KeyFields& fields);

// Writes bytes to path (creating its folder); answers path.
std::filesystem::path WriteKeyBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::filesystem::path WriteKey(const std::filesystem::path& path, const KeyFields& fields);

// Damaged variants of built bytes.
KeyBytes WithSignature1Ending(KeyBytes bytes, std::uint8_t last);  // AD AD -> AD last
KeyBytes WithZeroInSignature1(KeyBytes bytes);                     // one signature byte zeroed
KeyBytes WithSignaturesZeroed(KeyBytes bytes);  // every signature byte zero, like an unsigned copy
KeyBytes Truncated(KeyBytes bytes, std::size_t size);

// Offsets of the blocks in built bytes (for tests that look at them).
inline std::size_t Signature1Offset(std::size_t size) { return size - 64; }
inline std::size_t Signature2Offset(std::size_t size) { return size - 158; }

// A varied, valid key for samples and the benchmark: index picks product,
// licence type, count, dates (around 2008-11-20), signatures and size; the
// serial is unique per index.
KeyFields TypicalKey(unsigned index);

}  // namespace vostrel::test
