/*
 * Collects field values through chained setters and lays them out as a black-list image in Build.
 * The image is a zeroed header, the count word at offset 148, the values from 152 on and a 64-byte
 * trailer. Values adds the filler, and both Build and Table take their numbers from it, so the
 * expected table matches the undamaged bytes. Damage is applied last, to an image already
 * complete.
 */
#include "support/BlackListBuilder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "shared/Paths.h"

namespace vostrel::test {

namespace {

constexpr std::size_t TableOffset = 148;
constexpr std::size_t TrailerSize = 64;
constexpr std::int32_t FillerBase = 0x7F000000;

// Stores the low byte first whatever the host's byte order: 140 becomes 8C 00 00 00. The four
// bytes must already exist in the vector.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutText(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

BlackListBuilder::BlackListBuilder() = default;

// Day and month are padded to two digits, so 5 November 2008 gives "05112008".
BlackListBuilder& BlackListBuilder::OnDate(Date date) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02u%02u%04d", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
  dateDigits_ = digits;
  return *this;
}

// Cut or filled with spaces to exactly eight characters, so the field ends at offset 20, where the
// "BLST" text begins.
BlackListBuilder& BlackListBuilder::DateDigits(std::string digits) {
  digits.resize(8, ' ');
  dateDigits_ = std::move(digits);
  return *this;
}

BlackListBuilder& BlackListBuilder::Serials(std::vector<std::int32_t> serials) {
  serials_ = std::move(serials);
  return *this;
}

BlackListBuilder& BlackListBuilder::Count(std::uint32_t count) {
  count_ = count;
  return *this;
}

BlackListBuilder& BlackListBuilder::Magic(std::string magic) {
  magic.resize(4, ' ');
  magic_ = std::move(magic);
  return *this;
}

BlackListBuilder& BlackListBuilder::PadTo(std::size_t size) {
  padTo_ = size;
  return *this;
}

BlackListBuilder& BlackListBuilder::Damage(BlackListDamage damage, std::size_t truncateTo) {
  damage_ = damage;
  truncateTo_ = truncateTo;
  return *this;
}

// The serials, then as many fillers as padTo_ asks for. Without serials the image takes 148 + 4 +
// 64 = 216 bytes; padding to 1024 adds 808 / 4 = 202 fillers. A size that is no multiple of 4 is
// rounded up by the last filler.
std::vector<std::int32_t> BlackListBuilder::Values() const {
  std::vector<std::int32_t> values = serials_;
  std::size_t size = TableOffset + 4 + 4 * values.size() + TrailerSize;
  std::int32_t next = FillerBase;
  // Starts the filler one above the largest serial if that lies beyond FillerBase. INT32_MAX is
  // not incremented, as signed overflow is undefined; the filler then repeats that value.
  for (std::int32_t v : serials_) next = std::max(next, v == INT32_MAX ? v : v + 1);
  while (size < padTo_) {
    values.push_back(next < INT32_MAX ? next++ : next);
    size += 4;
  }
  return values;
}

std::vector<std::int32_t> BlackListBuilder::Table() const {
  std::vector<std::int32_t> values = Values();
  std::vector<std::int32_t> table{
      static_cast<std::int32_t>(count_.value_or(static_cast<std::uint32_t>(values.size())))};
  table.insert(table.end(), values.begin(), values.end());
  return table;
}

std::vector<std::uint8_t> BlackListBuilder::Build() const {
  std::vector<std::int32_t> values = Values();
  // All zero at first, so header bytes not set below stay zero.
  std::vector<std::uint8_t> bytes(TableOffset + 4 + 4 * values.size() + TrailerSize, 0);

  PutText(bytes, 0, magic_);
  PutWord(bytes, 4, 140);
  PutWord(bytes, 8, 1);
  PutText(bytes, 12, dateDigits_);
  PutText(bytes, 20, "BLST");
  // A count set by the test goes in unchanged, even when it disagrees with the number of values
  // that follow.
  PutWord(bytes, TableOffset, count_.value_or(static_cast<std::uint32_t>(values.size())));
  for (std::size_t i = 0; i < values.size(); ++i)
    PutWord(bytes, TableOffset + 4 + 4 * i, static_cast<std::uint32_t>(values[i]));

  std::size_t trailer = bytes.size() - TrailerSize;
  bytes[trailer] = 0x0D;
  bytes[trailer + 1] = 0x0A;
  bytes[trailer + 2] = 0x3B;
  bytes[trailer + 3] = 0x20;
  // Letters only, from 'E' at index 4 to 'J' at index 61, so the text holds no zero byte until
  // TrailerZeroByte puts one in.
  for (std::size_t i = 4; i < 62; ++i) bytes[trailer + i] = static_cast<std::uint8_t>('A' + (i % 26));
  bytes[trailer + 62] = 0xAD;
  bytes[trailer + 63] = 0xAD;

  switch (damage_) {
    case BlackListDamage::None: break;
    case BlackListDamage::WrongMagic: PutText(bytes, 0, "KLBX"); break;
    case BlackListDamage::MagicAtOffset4:
      PutText(bytes, 0, "XXXX");
      PutText(bytes, 4, "KLBL");
      break;
    case BlackListDamage::TrailerHead: bytes[trailer + 2] = ':'; break;
    case BlackListDamage::TrailerTail: bytes[trailer + 63] = 0xAE; break;
    case BlackListDamage::TrailerZeroByte: bytes[trailer + 30] = 0; break;
    case BlackListDamage::SizeNotMultipleOf4:
      // Before the trailer, so that only the size is wrong.
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(trailer), {0x01, 0x01});
      break;
    // The smaller size wins, so this never lengthens the image; with the default truncateTo_ of 0
    // nothing is left.
    case BlackListDamage::Truncated: bytes.resize(std::min(bytes.size(), truncateTo_)); break;
  }
  return bytes;
}

void BlackListBuilder::Write(const std::filesystem::path& path) const { WriteBytes(path, Build()); }

std::vector<std::uint8_t> SoundBlackList(Date date, std::vector<std::int32_t> serials) {
  return BlackListBuilder().OnDate(date).Serials(std::move(serials)).PadTo(1024).Build();
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // A bare file name has an empty parent path, for which there is no folder to create.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed open too: the stream is then already in a failed state and write does
  // nothing.
  if (!out) throw std::runtime_error("cannot write " + PathText(path));
}

}  // namespace vostrel::test
