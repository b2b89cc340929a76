#pragma once
// Builds KLBL black-list images byte by byte from field values, sound or
// damaged on purpose, for the tests and the sample key folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/Dates.h"

namespace vostrel::test {

// Ways to spoil an otherwise sound image.
enum class BlackListDamage {
  None,
  WrongMagic,          // "KLBX" at offset 0
  MagicAtOffset4,      // "KLBL" at offset 4, something else at 0
  TrailerHead,         // the trailer does not begin with 0D 0A 3B 20
  TrailerTail,         // the trailer does not end with AD AD
  TrailerZeroByte,     // a zero byte inside the trailer text
  SizeNotMultipleOf4,  // two bytes more at the end
  Truncated,           // cut to TruncateTo bytes
};

class BlackListBuilder {
 public:
  BlackListBuilder();

  // The date field (offset 12) from a date, or as raw text of eight
  // characters (day, month, year), which may be anything.
  BlackListBuilder& OnDate(Date date);
  BlackListBuilder& DateDigits(std::string digits);
  // The serial values, stored in the order given (unsorted and duplicate
  // lists are made by giving them so).
  BlackListBuilder& Serials(std::vector<std::int32_t> serials);
  // The word at offset 148; by default the number of serial values.
  BlackListBuilder& Count(std::uint32_t count);
  // The first four bytes; "klbl" tests letter case.
  BlackListBuilder& Magic(std::string magic);
  // Appends ascending filler values above every serial given (from
  // 0x7F000000 on) until the image is at least size bytes long; files
  // smaller than 1024 bytes are no black lists.
  BlackListBuilder& PadTo(std::size_t size);
  BlackListBuilder& Damage(BlackListDamage damage, std::size_t truncateTo = 0);

  // The table the loader should find: the count word, then every value
  // stored (filler included).
  std::vector<std::int32_t> Table() const;
  std::vector<std::uint8_t> Build() const;
  // Writes the image; creates missing folders.
  void Write(const std::filesystem::path& path) const;

 private:
  std::vector<std::int32_t> Values() const;

  std::string dateDigits_ = "05112008";
  std::vector<std::int32_t> serials_;
  std::optional<std::uint32_t> count_;
  std::string magic_ = "KLBL";
  std::size_t padTo_ = 0;
  BlackListDamage damage_ = BlackListDamage::None;
  std::size_t truncateTo_ = 0;
};

// A sound list of the given date, padded to 1024 bytes.
std::vector<std::uint8_t> SoundBlackList(Date date, std::vector<std::int32_t> serials = {});

// Writes bytes to a file, creating missing folders.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace vostrel::test
