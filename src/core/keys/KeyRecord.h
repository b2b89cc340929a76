#pragma once
// Everything the program learns about one key file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/Dates.h"
#include "shared/Md5.h"

namespace vostrel {

// Numbering is fixed: the filter uses 2^(state-1) as a bit and the run maps
// the values to folders.
enum class KeyState : std::int32_t {
  NotAKey = 0,
  Working = 1,
  Elapsing = 2,
  Blacklisted = 3,
  Expired = 4,
  UnknownFormat = 5,
};

enum class LicenceType : std::int32_t {
  None = 0,
  Commercial = 1,
  Beta = 2,
  Trial = 3,
  Nfr = 4,
  Oem = 5,
};

struct KeyRecord {
  std::filesystem::path Path;
  // 64 bits: a file past 2 GB may be named .key, and its size is shown.
  std::int64_t FileSize = 0;
  std::vector<std::uint8_t> Data;  // working copy, released after parsing
  std::int32_t DataLength = 0;
  bool ParseOk = false;
  bool IsKeyFile = false;
  std::optional<Md5Digest> Digest;  // none for a file that is no key
  std::string SerialText;
  std::string SerialHex;
  std::int32_t SerialNumber = 0;
  std::int32_t ProductMajor = 0;
  std::int32_t ProductMinor = 0;
  std::string ProductId;
  std::string ProductName;
  std::string ShortName;
  bool IsHomeProduct = false;
  bool IdentifiedByName = false;
  Date CreatedOn = NoDate;
  Date ExpiresOn = NoDate;
  Date EffectiveExpiry = NoDate;
  std::int32_t ValidityDays = 0;
  std::int32_t LicenceCount = 0;
  vostrel::LicenceType LicenceType = LicenceType::None;
  bool NfrBasis = false;
  std::string LicenceTypeText;
  std::string ZeroSection;
  KeyState State = KeyState::NotAKey;
  bool Ignored = false;
  std::string NewFileName;
  std::string ReportText;
  std::string SubFolder;  // ends in the platform's separator, or empty
};

// Every field back to its empty value.
inline void ResetKeyRecord(KeyRecord& record) { record = KeyRecord{}; }

}  // namespace vostrel
