// vostrel-make-blacklist: makes the black list the program carries.
//
//   vostrel-make-blacklist --from-text SOURCE.txt --out FILE
//       Writes a KLBL list built from a small text source.
//   vostrel-make-blacklist --check REAL.lst --out FILE
//       Checks a real vendor list with the rules the program applies to the
//       list it carries, and copies it unchanged; on failure says why, writes
//       nothing (a stale FILE is removed) and exits with status 1.
//
// Text source format (UTF-8 or ASCII; one item per line):
//   - "#" starts a comment that runs to the end of the line; blank lines
//     are ignored.
//   - Exactly one line "date YYYY-MM-DD": the list's date, from 2000-01-01
//     to 2019-12-31 (the only dates the program accepts for a list).
//   - Every other line holds serial numbers separated by blanks. A serial
//     number is written as hexadecimal digits, hyphens allowed, as on a key
//     ("0038-000581-00F0C319"); its last eight hex digits are the value
//     stored, as the key reader takes them from a key. Fewer than eight
//     digits are padded with zeros on the left.
//   The values are sorted (as signed 32-bit numbers, the order the lookup
//   uses); a value given twice is stored once.
//
// The list written has the vendor's layout: "KLBL", the words 140 and 1,
// the date as eight digits (day, month, year), "BLST", zeros up to offset
// 148, the number of values, the values, and a 64-byte trailer of
// printable text between 0D 0A 3B 20 and AD AD. Before writing, the result
// is run through the same checks as the program's loader.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "blacklist/BlackListFormat.h"

namespace {

namespace fs = std::filesystem;
using vostrel::Date;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uintmax_t MaximumSourceSize = 64u * 1024 * 1024;

struct Failure {
  std::string Text;
};

int Usage() {
  std::cerr << "usage: vostrel-make-blacklist --from-text SOURCE.txt --out FILE\n"
               "       vostrel-make-blacklist --check REAL.lst --out FILE\n";
  return 2;
}

std::optional<Bytes> ReadFile(const fs::path& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > MaximumSourceSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return std::nullopt;
  return bytes;
}

// Through a temporary file and a rename, so an interrupted build never
// leaves a half-written list that a later build would take as up to date.
bool WriteFile(const fs::path& target, const Bytes& bytes) {
  fs::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

void PutWord(Bytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

std::string Digits(unsigned value, int width) {
  std::string text = std::to_string(value);
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))), '0') +
         text;
}

Bytes Compose(Date date, const std::vector<std::int32_t>& values) {
  Bytes bytes;
  PutText(bytes, "KLBL");
  PutWord(bytes, 140);
  PutWord(bytes, 1);
  PutText(bytes, Digits(static_cast<unsigned>(date.day()), 2));
  PutText(bytes, Digits(static_cast<unsigned>(date.month()), 2));
  PutText(bytes, Digits(static_cast<unsigned>(static_cast<int>(date.year())), 4));
  PutText(bytes, "BLST");
  bytes.resize(vostrel::BlackListTableOffset, 0);
  PutWord(bytes, static_cast<std::uint32_t>(values.size()));
  for (std::int32_t value : values) PutWord(bytes, static_cast<std::uint32_t>(value));
  std::string trailer = "Vostrel built-in black list, no vendor signature";
  trailer.resize(58, '.');
  bytes.insert(bytes.end(), {0x0D, 0x0A, 0x3B, 0x20});
  PutText(bytes, trailer);
  bytes.insert(bytes.end(), {0xAD, 0xAD});
  return bytes;
}

// The rules of the program's loader for the list it carries.
std::optional<std::string> LoaderRejects(const Bytes& bytes) {
  if (vostrel::CheckBlackListData(bytes) == vostrel::NoDate)
    return "not a usable KLBL black list (size, trailer, magic or date from 2000-01-01 to 2019-12-31)";
  std::vector<std::int32_t> table = vostrel::ExtractBlackListTable(bytes);
  if (vostrel::CheckSortOrder(vostrel::BlackListEntries(table)) != vostrel::SortOrder::Ascending)
    return "the serial values are not strictly ascending";
  return std::nullopt;
}

std::string Trimmed(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

std::optional<Date> ParseIsoDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  Date date{std::chrono::year{std::stoi(text.substr(0, 4))},
            std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
            std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<std::int32_t> ParseSerial(const std::string& token) {
  std::string hex;
  for (char c : token) {
    if (c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    hex += c;
  }
  if (hex.empty()) return std::nullopt;
  if (hex.size() > 8) hex = hex.substr(hex.size() - 8);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
}

Bytes FromText(const fs::path& sourcePath) {
  std::optional<Bytes> source = ReadFile(sourcePath);
  if (!source) throw Failure{"cannot read " + sourcePath.string()};
  std::istringstream in(std::string(source->begin(), source->end()));

  std::optional<Date> date;
  std::vector<std::int32_t> values;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string where = sourcePath.string() + ":" + std::to_string(number) + ": ";
    if (std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trimmed(line);
    if (line.empty()) continue;
    if (line.rfind("date", 0) == 0 && (line.size() == 4 || line[4] == ' ' || line[4] == '\t')) {
      if (date) throw Failure{where + "a second date line"};
      date = ParseIsoDate(Trimmed(line.substr(4)));
      if (!date) throw Failure{where + "not a valid date written YYYY-MM-DD"};
      if (*date < vostrel::BlackListFirstDate || *date > vostrel::BlackListLastDate)
        throw Failure{where + "the date must lie from 2000-01-01 to 2019-12-31"};
      continue;
    }
    std::istringstream tokens(line);
    std::string token;
    while (tokens >> token) {
      std::optional<std::int32_t> value = ParseSerial(token);
      if (!value) throw Failure{where + "not a serial number: " + token};
      values.push_back(*value);
    }
  }
  if (!date) throw Failure{sourcePath.string() + ": no date line (date YYYY-MM-DD)"};

  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  Bytes bytes = Compose(*date, values);
  if (auto reason = LoaderRejects(bytes)) throw Failure{"generated list rejected: " + *reason};
  return bytes;
}

Bytes Check(const fs::path& listPath) {
  std::optional<Bytes> bytes = ReadFile(listPath);
  if (!bytes) throw Failure{"cannot read " + listPath.string()};
  if (auto reason = LoaderRejects(*bytes)) throw Failure{listPath.string() + ": " + *reason};
  return *bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 4 || args[2] != "--out") return Usage();
  const std::string mode = args[0];
  const fs::path input = args[1];
  const fs::path out = args[3];
  if (mode != "--from-text" && mode != "--check") return Usage();

  try {
    Bytes bytes = mode == "--from-text" ? FromText(input) : Check(input);
    if (!WriteFile(out, bytes)) throw Failure{"cannot write " + out.string()};
    return 0;
  } catch (const Failure& failure) {
    std::error_code ec;
    fs::remove(out, ec);
    std::cerr << "vostrel-make-blacklist: " << failure.Text << "\n";
    return 1;
  }
}
