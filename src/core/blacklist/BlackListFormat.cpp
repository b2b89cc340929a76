/*
 * Decides whether a byte image is a usable black list, takes its table of 32-bit words out, and
 * sorts or searches that table. CheckBlackListData belongs before ExtractBlackListTable, which
 * looks only at the size. BlackListEntries then drops the leading count, so that the sort check,
 * the sort and the lookup see serial values alone. SortedTableContains relies on ascending input,
 * which CheckSortOrder can confirm and SortTable can produce.
 */
#include "blacklist/BlackListFormat.h"

#include <algorithm>

namespace vostrel {

namespace {

// Does no bounds check: offset + 3 must lie inside bytes. Each byte is widened to unsigned before
// its shift, so a high top byte never reaches a sign bit. 01 02 00 00 gives 1 + 2 * 256 = 513.
std::uint32_t Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint8_t LowerAscii(std::uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + 32) : c;
}

// Digits only: a date field with blanks or signs in it is damage, not a
// date written loosely.
bool ReadNumber(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = offset; i < offset + count; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
    // At most four digits are asked for, so value stays below 10000 and cannot overflow.
    value = value * 10 + (bytes[i] - '0');
  }
  return true;
}

void SelectionSort(std::span<std::int32_t> values) {
  // Written as i + 1 < size because size - 1 would wrap round on an empty span.
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    std::size_t smallest = i;
    for (std::size_t j = i + 1; j < values.size(); ++j)
      if (values[j] < values[smallest]) smallest = j;
    std::swap(values[i], values[smallest]);
  }
}

// Sorts values[first..last] (inclusive) through scratch, which covers the
// same indices.
void MergeSort(std::span<std::int32_t> values, std::span<std::int32_t> scratch, std::size_t first,
               std::size_t last) {
  // Needs first <= last, since the unsigned difference would wrap otherwise. A difference of 9
  // means ten values, the longest run left to the selection sort.
  if (last - first < 10) {
    SelectionSort(values.subspan(first, last - first + 1));
    return;
  }
  // Halving each bound separately cannot overflow.
  std::size_t mid = first / 2 + last / 2;
  // With two odd bounds mid comes out one low: 11 and 21 give 5 + 10 = 15. At least eleven values
  // remain here, so both halves still hold some.
  MergeSort(values, scratch, first, mid);
  MergeSort(values, scratch, mid + 1, last);
  std::size_t left = first, right = mid + 1, out = first;
  while (left <= mid && right <= last) {
    // Right only when strictly smaller: equal values keep the left one first.
    if (values[right] < values[left])
      scratch[out++] = values[right++];
    else
      scratch[out++] = values[left++];
  }
  while (left <= mid) scratch[out++] = values[left++];
  while (right <= last) scratch[out++] = values[right++];
  std::copy(scratch.begin() + static_cast<std::ptrdiff_t>(first),
            scratch.begin() + static_cast<std::ptrdiff_t>(last) + 1,
            values.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

Date CheckBlackListData(std::span<const std::uint8_t> bytes) {
  // Header, entry count and trailer must not overlap.
  if (bytes.size() < BlackListMinimumSize) return NoDate;
  // Header and trailer are multiples of four themselves, so this leaves a whole number of words
  // for the table.
  if (bytes.size() % 4 != 0) return NoDate;

  auto trailer = bytes.subspan(bytes.size() - BlackListTrailerSize);
  if (trailer[0] != 0x0D || trailer[1] != 0x0A || trailer[2] != 0x3B || trailer[3] != 0x20) return NoDate;
  if (trailer[62] != 0xAD || trailer[63] != 0xAD) return NoDate;
  if (std::find(trailer.begin(), trailer.end(), std::uint8_t{0}) != trailer.end()) return NoDate;

  static constexpr std::uint8_t magic[] = {'k', 'l', 'b', 'l'};
  for (std::size_t i = 0; i < 4; ++i)
    if (LowerAscii(bytes[i]) != magic[i]) return NoDate;

  int day = 0, month = 0, year = 0;
  if (!ReadNumber(bytes, 12, 2, day) || !ReadNumber(bytes, 14, 2, month) || !ReadNumber(bytes, 16, 4, year))
    return NoDate;
  Date date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
            std::chrono::day{static_cast<unsigned>(day)}};
  // Digits alone do not make a date: 31022005 reads well but names 31 February, which fails here.
  if (!date.ok()) return NoDate;
  if (date < BlackListFirstDate || date > BlackListLastDate) return NoDate;
  return date;
}

std::vector<std::int32_t> ExtractBlackListTable(std::span<const std::uint8_t> bytes) {
  std::vector<std::int32_t> table;
  // Keeps the unsigned subtraction below from wrapping. A file of 224 bytes gives (224 - 212) / 4
  // = 3 words: the count and two serial values.
  if (bytes.size() < BlackListHeaderSize + BlackListTrailerSize) return table;
  std::size_t length = (bytes.size() - BlackListHeaderSize - BlackListTrailerSize) / 4;
  table.reserve(length);
  for (std::size_t i = 0; i < length; ++i)
    table.push_back(static_cast<std::int32_t>(Word(bytes, BlackListTableOffset + 4 * i)));
  return table;
}

std::span<const std::int32_t> BlackListEntries(std::span<const std::int32_t> table) {
  return table.empty() ? table : table.subspan(1);
}

std::span<std::int32_t> BlackListEntries(std::span<std::int32_t> table) {
  return table.empty() ? table : table.subspan(1);
}

SortOrder CheckSortOrder(std::span<const std::int32_t> values) {
  bool equal = false;
  // Starts at the second value, so an empty or single-value list counts as strictly ascending.
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i] < values[i - 1]) return SortOrder::NotAscending;
    if (values[i] == values[i - 1]) equal = true;
  }
  return equal ? SortOrder::AscendingWithEqual : SortOrder::Ascending;
}

void SortTable(std::span<std::int32_t> values) {
  // Also keeps size() - 1 from wrapping on an empty span.
  if (values.size() < 2) return;
  std::vector<std::int32_t> scratch(values.size());
  MergeSort(values, scratch, 0, values.size() - 1);
}

bool SortedTableContains(std::span<const std::int32_t> values, std::int32_t value) {
  if (values.empty()) return false;
  std::size_t lo = 0, hi = values.size() - 1;
  // A value that is present always lies within lo..hi. Looking for 12 in 3, 7, 9, 12 moves lo to
  // 1, then 2; the loop stops with 9 and 12 as candidates.
  while (lo + 1 < hi) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (values[mid] < value)
      lo = mid;
    else if (values[mid] > value)
      hi = mid;
    else
      return true;
  }
  return values[lo] == value || values[hi] == value;
}

}  // namespace vostrel
