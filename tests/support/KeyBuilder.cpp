#include "support/KeyBuilder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "shared/Paths.h"

namespace vostrel::test {

namespace {

constexpr std::uint8_t Marker[4] = {0x01, 0x00, 0x00, 0x09};
constexpr std::size_t Signature1Size = 64;
constexpr std::size_t Signature2Size = 94;
constexpr std::uint8_t GroupBytes[4] = {'G', 'R', 'P', '*'};

void Append(KeyBytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
void Append(KeyBytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Letters only: never zero, CR, LF, "%" or AD, so the blocks stay unique.
KeyBytes SignatureBytes(std::size_t count, std::uint32_t& state) {
  KeyBytes out;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    out.push_back(static_cast<std::uint8_t>('A' + (state >> 24) % 26));
  }
  return out;
}

std::uint32_t SeedOf(const KeyFields& f) {
  if (f.SignatureSeed != 0) return f.SignatureSeed;
  std::uint32_t h = 2166136261u;
  for (unsigned char c : f.Serial + f.SerialLine) h = (h ^ c) * 16777619u;
  return h;
}

KeyBytes Escaped(const KeyBytes& body) {
  KeyBytes out;
  out.reserve(body.size() + body.size() / 64);
  for (std::size_t i = 0; i < body.size(); ++i) {
    out.push_back(body[i]);
    if (i >= 3 &&
        std::equal(std::begin(Marker), std::end(Marker), body.begin() + static_cast<std::ptrdiff_t>(i - 3))) {
      out.push_back(0xFF);
    }
  }
  return out;
}

void AppendFiller(KeyBytes& out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>('a' + i % 26));
}

struct Layout {
  std::size_t Length;
  std::size_t PrefixEnd;            // where the signature blocks begin
  std::vector<std::size_t> Groups;  // stored offsets of the inserted groups
  std::size_t Inserted;             // group bytes inside the prefix
  std::size_t Capacity() const { return PrefixEnd - Inserted; }
};

// Groups at base + 1024k up to L - 68. A group at or past the signature
// blocks is made of their bytes, so nothing is inserted for it; one that
// straddles the start of Signature2 is inserted only up to it.
Layout LayoutFor(std::size_t length, std::size_t tail, std::size_t base, bool groups) {
  Layout l{length, length - tail, {}, 0};
  if (!groups) return l;
  for (std::size_t o = base; o + 68 <= length && o < l.PrefixEnd; o += 1024) {
    l.Groups.push_back(o);
    l.Inserted += std::min<std::size_t>(4, l.PrefixEnd - o);
  }
  return l;
}

}  // namespace

KeyBytes LittleEndian(std::uint32_t value, int bytes) {
  KeyBytes out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
  return out;
}

KeyBytes DateValue(const KeyDate& d) {
  return {static_cast<std::uint8_t>(d.Year & 0xFF),
          static_cast<std::uint8_t>((d.Year >> 8) & 0xFF),
          static_cast<std::uint8_t>(d.Month),
          0x00,
          0x00,
          0x00,
          static_cast<std::uint8_t>(d.Day)};
}

KeyBytes FieldRecord(const FieldTag& tag, std::span<const std::uint8_t> value) {
  KeyBytes out(4 + tag.size() + value.size());
  std::copy(std::begin(Marker), std::end(Marker), out.begin());
  std::copy(tag.begin(), tag.end(), out.begin() + 4);
  std::copy(value.begin(), value.end(), out.begin() + 4 + static_cast<std::ptrdiff_t>(tag.size()));
  return out;
}

KeyBytes BuildKey(const KeyFields& f) {
  // The body as the reader sees it after removing groups and escapes.
  KeyBytes body;
  AppendFiller(body, f.FillerBeforeFields);
  for (const KeyBytes& r : f.FieldsBefore) Append(body, r);
  if (f.CreatedOn) Append(body, FieldRecord(tags::CreatedOn, DateValue(*f.CreatedOn)));
  if (f.ExpiresOn) Append(body, FieldRecord(tags::ExpiresOn, DateValue(*f.ExpiresOn)));
  if (f.ValidityDays) Append(body, FieldRecord(tags::ValidityDays, LittleEndian(*f.ValidityDays, 2)));
  if (f.LicenceType) Append(body, FieldRecord(tags::LicenceType, LittleEndian(*f.LicenceType, 1)));
  if (f.LicenceCount) Append(body, FieldRecord(tags::LicenceCount, LittleEndian(*f.LicenceCount, 3)));
  if (f.ProductMajor) Append(body, FieldRecord(tags::ProductMajor, LittleEndian(*f.ProductMajor, 2)));
  if (f.ProductMinor) Append(body, FieldRecord(tags::ProductMinor, LittleEndian(*f.ProductMinor, 2)));
  if (f.ProductName) {
    KeyBytes value = LittleEndian(static_cast<std::uint32_t>(f.ProductName->size()), 2);
    Append(value, *f.ProductName);
    Append(body, FieldRecord(tags::ProductName, value));
  }
  for (const KeyBytes& r : f.FieldsAfter) Append(body, r);
  // A few bytes after the last field, as a serialised tree would have.
  AppendFiller(body, 24);

  KeyBytes prefix;
  Append(prefix, f.Magic);
  Append(prefix, f.HeaderBytes);
  Append(prefix, "\r\n");
  Append(prefix, f.SerialLine.empty() ? "Serial Number: " + f.Serial : f.SerialLine);
  Append(prefix, "\r\n");
  Append(prefix, f.EscapeMarkers ? Escaped(body) : body);

  std::uint32_t seed = SeedOf(f);
  KeyBytes tail;
  if (f.Signature2) {
    Append(tail, std::string_view("\r\n;:"));
    Append(tail, SignatureBytes(88, seed));
    Append(tail, std::string_view("%%"));
  }
  if (f.Signature1) {
    Append(tail, std::string_view("\r\n; "));
    Append(tail, SignatureBytes(58, seed));
    tail.push_back(0xAD);
    tail.push_back(0xAD);
  }

  const std::size_t base = f.Signature2 ? 1071 : 1072;
  Layout layout{};
  if (f.TotalSize != 0) {
    if (f.TotalSize < tail.size()) throw std::invalid_argument("TotalSize smaller than the signatures");
    layout = LayoutFor(f.TotalSize, tail.size(), base, f.InterleaveGroups);
    if (layout.Capacity() < prefix.size()) throw std::invalid_argument("TotalSize too small for the content");
  } else {
    for (std::size_t length = std::max<std::size_t>(256, prefix.size() + tail.size());; ++length) {
      layout = LayoutFor(length, tail.size(), base, f.InterleaveGroups);
      if (layout.Capacity() >= prefix.size()) break;
    }
  }
  AppendFiller(prefix, layout.Capacity() - prefix.size());

  KeyBytes out;
  out.reserve(layout.Length);
  std::size_t from = 0;
  for (std::size_t o : layout.Groups) {
    const std::size_t take = o - out.size();
    out.insert(out.end(), prefix.begin() + static_cast<std::ptrdiff_t>(from),
               prefix.begin() + static_cast<std::ptrdiff_t>(from + take));
    from += take;
    const std::size_t n = std::min<std::size_t>(4, layout.PrefixEnd - o);
    out.insert(out.end(), std::begin(GroupBytes), std::begin(GroupBytes) + static_cast<std::ptrdiff_t>(n));
  }
  out.insert(out.end(), prefix.begin() + static_cast<std::ptrdiff_t>(from), prefix.end());
  Append(out, tail);
  if (out.size() != layout.Length) throw std::logic_error("key layout does not add up");
  return out;
}

std::filesystem::path WriteKeyBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + PathText(path));
  return path;
}

std::filesystem::path WriteKey(const std::filesystem::path& path, const KeyFields& fields) {
  return WriteKeyBytes(path, BuildKey(fields));
}

KeyBytes WithSignature1Ending(KeyBytes bytes, std::uint8_t last) {
  bytes.back() = last;
  return bytes;
}

KeyBytes WithZeroInSignature1(KeyBytes bytes) {
  bytes[Signature1Offset(bytes.size()) + 10] = 0x00;
  return bytes;
}

KeyBytes WithSignaturesZeroed(KeyBytes bytes) {
  const std::size_t s1 = Signature1Offset(bytes.size());
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(s1 + 4),
            bytes.begin() + static_cast<std::ptrdiff_t>(s1 + 62), 0);
  if (bytes.size() >= Signature1Size + Signature2Size) {
    const std::size_t s2 = Signature2Offset(bytes.size());
    if (bytes[s2] == 0x0D && bytes[s2 + 1] == 0x0A && bytes[s2 + 2] == 0x3B && bytes[s2 + 3] == 0x3A) {
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(s2 + 4),
                bytes.begin() + static_cast<std::ptrdiff_t>(s2 + 92), 0);
    }
  }
  return bytes;
}

KeyBytes Truncated(KeyBytes bytes, std::size_t size) {
  bytes.resize(std::min(size, bytes.size()));
  return bytes;
}

KeyFields TypicalKey(unsigned index) {
  struct Product {
    std::uint16_t Major;
    std::uint16_t Minor;
    const char* Name;
  };
  static constexpr Product products[] = {
      {1230, 851, "Kaspersky Internet Security 7.0"},
      {1229, 850, "Kaspersky Anti-Virus 7.0"},
      {1169, 515, "Kaspersky Anti-Virus 6.0"},
      {1012, 11, "Kaspersky Anti-Virus 6.0 for Windows Workstations"},
      {1265, 923, "Kaspersky Internet Security 2009"},
      {1264, 922, "Kaspersky Anti-Virus 2009. Russian Edition"},
      {1013, 27, "Kaspersky Anti-Virus 6.0 for Windows Servers"},
      {1999, 999, "Kaspersky Imaginary Product 1.0"},
  };
  static constexpr std::uint8_t types[] = {1, 1, 1, 3, 1, 2, 4, 1, 5, 3};
  static constexpr std::uint32_t counts[] = {1, 1, 3, 1, 5, 10, 1, 50, 1, 2, 100};
  static constexpr std::uint16_t validity[] = {365, 30, 91, 730, 365, 180, 366};

  KeyFields k;
  const Product& p = products[index % std::size(products)];
  k.ProductMajor = p.Major;
  k.ProductMinor = p.Minor;
  k.ProductName = p.Name;
  k.LicenceType = types[index % std::size(types)];
  k.LicenceCount = counts[index % std::size(counts)];
  const std::uint16_t days = validity[index % std::size(validity)];
  k.ValidityDays = days;

  // Created between 2006 and 2009; expiring from two years before to two
  // years after the test's today (2008-11-20).
  const int created = static_cast<int>((index * 37u) % 1200);
  const int year = 2006 + created / 365;
  const int dayOfYear = created % 365;
  k.CreatedOn = KeyDate{year, 1 + dayOfYear / 31 % 12, 1 + dayOfYear % 28};
  const int expiresOffset = static_cast<int>((index * 53u) % 1460);
  const int eYear = 2007 + expiresOffset / 365;
  const int eDay = expiresOffset % 365;
  k.ExpiresOn = KeyDate{eYear, 1 + eDay / 31 % 12, 1 + eDay % 28};

  char serial[32];
  std::snprintf(serial, sizeof serial, "%04u-%06u-%08X", index % 10000, (index * 7u) % 1000000,
                index * 2654435761u + 0x1000u);
  k.Serial = serial;
  k.Signature2 = index % 3 == 0;
  k.FillerBeforeFields = (index * 131u) % 1700;
  return k;
}

}  // namespace vostrel::test
