#pragma once
// The vendor's KLBL black-list file: the checks that make a byte image a
// usable list, the table taken out of it, and the sort and lookup on that
// table. Pure functions on bytes and numbers, so that the build-time list
// generator can compile this file on its own (with shared/Dates.cpp only).
//
// File layout (numbers little-endian):
//   0    "KLBL" (letter case ignored)
//   4    two 32-bit words the reader ignores
//   12   the list's date as eight ASCII digits: day, month, year
//   20   "BLST" and zero bytes up to offset 148
//   148  32-bit word: the number of entries that follow
//   152  the entries: one 32-bit serial value each, ascending as signed
//   end  64-byte trailer: 0D 0A 3B 20, 58 printable bytes, AD AD
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "shared/Dates.h"

namespace vostrel {

inline constexpr std::size_t BlackListHeaderSize = 148;
inline constexpr std::size_t BlackListTrailerSize = 64;
// The offset of the entry count; the table starts here.
inline constexpr std::size_t BlackListTableOffset = 148;
// The offset of the first serial value.
inline constexpr std::size_t BlackListFirstEntryOffset = 152;
// The smallest image that holds a header, the entry count and a trailer.
inline constexpr std::size_t BlackListMinimumSize = BlackListHeaderSize + 4 + BlackListTrailerSize;
// The list's date must lie in this range, both ends included.
inline constexpr Date BlackListFirstDate{std::chrono::year{2000}, std::chrono::month{1}, std::chrono::day{1}};
inline constexpr Date BlackListLastDate{std::chrono::year{2019}, std::chrono::month{12},
                                        std::chrono::day{31}};

// The list's date, or NoDate when the bytes are not a usable black list.
Date CheckBlackListData(std::span<const std::uint8_t> bytes);

// The table of a whole file: (size - 212) / 4 consecutive words from offset
// 148 on. Its first element is the entry count; the serial values follow.
// A usable list always gives at least that first element.
std::vector<std::int32_t> ExtractBlackListTable(std::span<const std::uint8_t> bytes);

// The serial values of a table: everything after the entry count. Sorting,
// the sort check and the lookup work on these only, so that the count never
// decides whether a list is in order or whether a key is blocked.
std::span<const std::int32_t> BlackListEntries(std::span<const std::int32_t> table);
std::span<std::int32_t> BlackListEntries(std::span<std::int32_t> table);
inline std::span<const std::int32_t> BlackListEntries(const std::vector<std::int32_t>& table) {
  return BlackListEntries(std::span<const std::int32_t>(table));
}
inline std::span<std::int32_t> BlackListEntries(std::vector<std::int32_t>& table) {
  return BlackListEntries(std::span<std::int32_t>(table));
}

enum class SortOrder : int {
  Ascending = 0,           // strictly ascending
  AscendingWithEqual = 1,  // ascending, at least one pair of equal neighbours
  NotAscending = 2,        // some value smaller than its predecessor
};

// Walks the neighbouring pairs; values compare as signed 32-bit numbers.
SortOrder CheckSortOrder(std::span<const std::int32_t> values);

// Sorts values ascending in place (merge sort, selection for runs of at most
// ten). Duplicates are kept next to each other.
void SortTable(std::span<std::int32_t> values);

// Binary search that ends on two candidates; values must be ascending
// (equal neighbours allowed).
bool SortedTableContains(std::span<const std::int32_t> values, std::int32_t value);

}  // namespace vostrel
