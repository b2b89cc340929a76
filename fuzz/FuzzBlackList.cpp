// The black-list image checks and the table on raw bytes: the date check
// against a plain reading of the KLBL layout, the table against the words of
// the file, the sort check, the sort against std::sort and the lookup
// against std::binary_search.
#include <algorithm>
#include <chrono>
#include <climits>

#include "FuzzSupport.h"
#include "blacklist/BlackListFormat.h"

namespace {

using vostrel::Date;
using vostrel::NoDate;

// Builds the number from the left, so "2015" goes 2, 20, 201, 2015. It does no bounds check: at +
// n must lie within b. On false, value holds just the digits before the bad byte.
bool Digits(std::span<const std::uint8_t> b, std::size_t at, std::size_t n, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (b[i] < '0' || b[i] > '9') return false;
    value = value * 10 + (b[i] - '0');
  }
  return true;
}

// For images of at least 216 bytes: a header, the entry count and a trailer
// that do not overlap.
Date ReferenceDate(std::span<const std::uint8_t> b) {
  // With the smallest size, 216, the trailer begins at 152: the header takes bytes 0 to 147 and
  // the entry count 148 to 151. A smaller n could make n - 64 wrap round.
  const std::size_t n = b.size();
  if (n % 4 != 0) return NoDate;
  const std::size_t t = n - 64;
  if (b[t] != 0x0D || b[t + 1] != 0x0A || b[t + 2] != 0x3B || b[t + 3] != 0x20) return NoDate;
  if (b[n - 2] != 0xAD || b[n - 1] != 0xAD) return NoDate;
  if (std::find(b.begin() + static_cast<long>(t), b.end(), 0) != b.end()) return NoDate;
  const std::string_view magic(reinterpret_cast<const char*>(b.data()), 4);
  if (!vostrel::fuzz::AsciiEqualIgnoringCase(magic, "KLBL")) return NoDate;
  int day, month, year;
  // The date is stored as eight digits, day first: "31122015" from byte 12 is 31 December 2015.
  if (!Digits(b, 12, 2, day) || !Digits(b, 14, 2, month) || !Digits(b, 16, 4, year)) return NoDate;
  const Date d{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
               std::chrono::day{static_cast<unsigned>(day)}};
  // Digits lets through impossible dates such as 30 February, so the calendar check is needed
  // beside the range of years.
  if (!d.ok() || year < 2000 || year > 2019) return NoDate;
  return d;
}

// Both searches need ascending input, so this may run only after the table has been sorted.
void CheckLookup(std::span<const std::int32_t> sorted, std::int32_t v) {
  FUZZ_CHECK(vostrel::SortedTableContains(sorted, v) == std::binary_search(sorted.begin(), sorted.end(), v),
             "the lookup finds exactly the listed values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const Date date = vostrel::CheckBlackListData(bytes);
  // ReferenceDate indexes fixed places without bounds checks, so it must not see a shorter image.
  if (size >= vostrel::BlackListMinimumSize) {
    FUZZ_CHECK(date == ReferenceDate(bytes), "the date check follows the KLBL layout");
  } else {
    FUZZ_CHECK(date == NoDate, "an image too small for its parts is no list");
  }

  std::vector<std::int32_t> table = vostrel::ExtractBlackListTable(bytes);
  // The guard keeps size - 212 from wrapping below zero. The division drops an incomplete last
  // word: 223 bytes give 11 / 4 = 2 elements.
  const std::size_t words = size >= 212 ? (size - 212) / 4 : 0;
  FUZZ_CHECK(table.size() == words, "the table has (size - 212) / 4 elements");
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t at = 148 + 4 * i;
    // The top byte is made unsigned before its shift, because a byte of 0x80 or more would not fit
    // a signed int there. FF FF FF FF becomes -1.
    const auto word = static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                                static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    FUZZ_CHECK(table[i] == word, "each element is the little-endian word at its place");
  }
  if (date != NoDate) FUZZ_CHECK(!table.empty(), "a usable list has at least its entry count");

  // The span owns no memory, so table must not be resized while entries is in use.
  std::span<std::int32_t> entries = vostrel::BlackListEntries(table);
  FUZZ_CHECK(entries.size() == (table.empty() ? 0 : table.size() - 1), "the entries follow the count");
  const auto order = vostrel::CheckSortOrder(entries);
  const bool ascending = std::is_sorted(entries.begin(), entries.end());
  const bool equalNeighbours = std::adjacent_find(entries.begin(), entries.end()) != entries.end();
  // Disorder outranks equality: 3, 3, 1 is NotAscending although it has equal neighbours, while 1,
  // 3, 3 is AscendingWithEqual. Empty and one-element tables are Ascending.
  const auto expected = !ascending        ? vostrel::SortOrder::NotAscending
                        : equalNeighbours ? vostrel::SortOrder::AscendingWithEqual
                                          : vostrel::SortOrder::Ascending;
  FUZZ_CHECK(order == expected, "the sort check tells strict, equal and unsorted apart");

  // Copied before SortTable changes the entries in place, so that std::sort works on the same
  // unsorted input.
  std::vector<std::int32_t> reference(entries.begin(), entries.end());
  std::sort(reference.begin(), reference.end());
  vostrel::SortTable(entries);
  FUZZ_CHECK(std::equal(entries.begin(), entries.end(), reference.begin(), reference.end()),
             "the sort gives what std::sort gives");
  FUZZ_CHECK(vostrel::CheckSortOrder(entries) != vostrel::SortOrder::NotAscending,
             "a sorted table is ascending");

  // Every listed value, its neighbours, the extremes and the count itself.
  const std::span<const std::int32_t> sorted(entries);
  for (std::int32_t v : reference) {
    CheckLookup(sorted, v);
    // The guards avoid signed overflow, which is undefined, at either end of the range.
    if (v != INT_MIN) CheckLookup(sorted, v - 1);
    if (v != INT_MAX) CheckLookup(sorted, v + 1);
  }
  CheckLookup(sorted, INT_MIN);
  CheckLookup(sorted, INT_MAX);
  CheckLookup(sorted, 0);
  if (!table.empty()) CheckLookup(sorted, table[0]);
  return 0;
}
