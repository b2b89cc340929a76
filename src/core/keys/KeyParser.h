#pragma once
// The byte-level steps that turn a key file into the raw fields of a
// KeyRecord. Each step works on the record it is given, never throws and
// answers whether it succeeded; whatever it set before a failure stays.
//
// The input is untrusted: every step is bounded by the data it holds, runs in
// time linear in the data and never reads outside it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys/KeyRecord.h"
#include "shared/FileIo.h"

namespace vostrel {

// Files outside these sizes are never read.
inline constexpr std::int32_t SmallestKeyFile = 256;
inline constexpr std::int32_t LargestKeyFile = 32768;

// Byte patterns of the key format.
namespace keyformat {
inline constexpr std::uint8_t FieldMarker[4] = {0x01, 0x00, 0x00, 0x09};
inline constexpr std::uint8_t Signature1Marker[4] = {0x0D, 0x0A, 0x3B, 0x20};  // CR LF "; "
inline constexpr std::uint8_t Signature2Marker[4] = {0x0D, 0x0A, 0x3B, 0x3A};  // CR LF ";:"
inline constexpr std::size_t Signature1Length = 64;
inline constexpr std::size_t Signature2Length = 94;

// The five bytes that follow FieldMarker and name a field.
using FieldTag = std::uint8_t[5];
inline constexpr FieldTag TagCreatedOn = {0x01, 0x0F, 0x00, 0x01, 0x0B};
inline constexpr FieldTag TagExpiresOn = {0x01, 0x04, 0x00, 0x01, 0x0B};
inline constexpr FieldTag TagValidityDays = {0x01, 0x03, 0x00, 0x01, 0x09};
inline constexpr FieldTag TagLicenceType = {0x01, 0x19, 0x00, 0x01, 0x09};
inline constexpr FieldTag TagLicenceCount = {0x01, 0x07, 0x00, 0x01, 0x09};
inline constexpr FieldTag TagProductMajor = {0x01, 0x0E, 0x00, 0x01, 0x09};
inline constexpr FieldTag TagProductMinor = {0x01, 0x1B, 0x00, 0x01, 0x09};
inline constexpr FieldTag TagProductName = {0x01, 0x0D, 0x00, 0x01, 0x28};
}  // namespace keyformat

// Whether a key's digest is worked out as its file is read, or left to a
// caller that hashes many keys side by side (Md5Many) and sets Digest of
// every record whose IsKeyFile is true.
enum class KeyDigest { Now, Later };

// Reads the file at record.Path: FileSize, Data, DataLength, IsKeyFile and
// Digest. The size is checked before anything is read, so a file outside
// SmallestKeyFile..LargestKeyFile (or anything that is not a regular file) is
// never read. record.Data keeps its capacity between calls.
// reader, when given, opens the file (a thread reading many keys).
bool LoadKeyFile(KeyRecord& record, KeyDigest digest = KeyDigest::Now, SizedFileReader* reader = nullptr);

// Checks the layout of both signature blocks, then strips the interleaved
// 4-byte groups and the FF escapes from Data. The stripping happens even
// when the check fails, so the fields of a damaged key can still be shown.
bool CheckSignatures(KeyRecord& record);

// SerialText, SerialHex and SerialNumber from the header lines.
bool ParseKeyHeader(KeyRecord& record);

// CreatedOn, ExpiresOn, EffectiveExpiry (fixDate adds two days),
// ValidityDays, LicenceType with its texts, LicenceCount.
bool ParseLicenceFields(KeyRecord& record, bool fixDate);

// ProductMajor, ProductMinor, ProductId, ProductName and NfrBasis. Reads
// LicenceType, so it runs after ParseLicenceFields.
bool ParseProduct(KeyRecord& record);

// year = b0 + 256*b1, month = b2, day = b6; NoDate unless that is a real
// date from 1980-01-01 to 2099-12-31. Fewer than 7 bytes give NoDate.
Date DecodeKeyDate(std::span<const std::uint8_t> bytes);

// Little-endian number of min(count, 4) bytes from position; bytes past the
// end of the data count as zero.
std::uint32_t ReadLittleEndian(std::span<const std::uint8_t> data, std::size_t position, int count);

// Whether text begins with prefix, ASCII letters compared without case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool StartsWithIgnoringCase(std::span<const std::uint8_t> bytes, std::string_view prefix);

// "1229-850": major with at least four digits, minor with at least three.
std::string FormatProductId(std::int32_t major, std::int32_t minor);

// The licence type's texts; both empty outside 1..5.
std::string_view LicenceTypeTextOf(LicenceType type);
std::string_view ZeroSectionOf(LicenceType type);
// "ВETA", "ТRIAL", "NFR", "OEM" (mixed Cyrillic and Latin on purpose); empty
// for a commercial or unknown type.
std::string_view LicenceTypeWord(LicenceType type);

}  // namespace vostrel
