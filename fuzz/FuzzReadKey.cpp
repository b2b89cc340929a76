// A whole key file through ReadKey, as the sorting run and the key
// information read it, under four sets of options. What the file decides
// must agree with its bytes; the names the run would write must stay plain
// file names; the report must be UTF-8; and an unsigned copy of a key that
// parses is a key of unknown format with the same length and serial number.
#include <algorithm>

#include "FuzzSupport.h"
#include "app/Program.h"
#include "keys/KeyParser.h"
#include "keys/UnSigner.h"
#include "shared/Md5.h"
#include "support/BlackListBuilder.h"

namespace {

using namespace vostrel;
using vostrel::fuzz::IsSafeFileName;
using vostrel::fuzz::IsValidUtf8;

// Each input goes to two scratch paths and is read once for each row of kOptions through one
// long-lived Rig. CheckRecord then works out from the bytes, the options and the loaded black list
// what the KeyRecord should hold, and stops the process at the first mismatch. The Rig is static,
// so tables, black list and patterns are set up once and shared by all inputs, while the settings
// are overwritten before each read. After the rows the settings return to their defaults and the
// key is read once more, to be compared with its unsigned copy.
struct Options {
  bool FixDate = true;
  bool SimpleNames = false;
  bool LowCase = false;
  bool UseAltNames = false;
  bool ExtraSorting = true;
  bool SelectElapsing = true;
  bool UseFilter = false;
  KeyFilter Filter = PresetHome;
  bool InIgnoredFolder = false;  // the key lies in the key folder's "Ignored"
};

// Members a row does not name keep the defaults of Options, so the first row is the plain case. No
// row sets both SimpleNames and UseAltNames, so which of the two wins is not exercised.
const Options kOptions[] = {
    {},
    {.FixDate = false, .SimpleNames = true, .LowCase = true, .SelectElapsing = false},
    {.UseAltNames = true, .UseFilter = true},
    {.LowCase = true,
     .UseFilter = true,
     .Filter = KeyFilter{.InDirIgnored = true, .HasStr = true, .Str = PresetHome.Str},
     .InIgnoredFolder = true},
};

// Serials of the typical keys 1 and 0 and of the builder's default key, in
// ascending order as a list stores them.
const std::vector<std::int32_t> kListed = {static_cast<std::int32_t>(0x9E3799B1u), 0x1000, 0x1A2B3C4D};

struct Rig {
  test::TestProgram T;
  std::vector<std::uint8_t> List = test::SoundBlackList(test::Ymd(2008, 11, 5), kListed);

  Rig() {
    FUZZ_CHECK(T->Products.LoadProductTables(), "the carried product tables load");
    T->BlackList.SetBuiltInImage(List);
    FUZZ_CHECK(T->BlackList.LoadBuiltInBlackList(), "the test black list loads");
    // CheckRecord matches names against these same patterns, so a filter added to kOptions has to
    // keep PresetHome.Str.
    T->KeyReader.InitKeyReader();
    // The patterns of every filter below.
    T->Patterns.CompileFilterPatterns(PresetHome.Str);
    T->KeyReader.SetIgnoredFolder(fuzz::ScratchFolder() / "Ignored");
    // WriteScratchFile creates no folders, so this one must exist before the first input is
    // written to "Ignored/k.key".
    std::filesystem::create_directories(fuzz::ScratchFolder() / "Ignored");
  }
};

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The size test comes first because the view below reads four bytes. Case does not matter, so
// "klSW" passes, but the space in "AVP " is part of the magic.
bool StartsAsKey(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), 4);
  return fuzz::AsciiEqualIgnoringCase(head, "KLsw") || fuzz::AsciiEqualIgnoringCase(head, "KLKF") ||
         fuzz::AsciiEqualIgnoringCase(head, "AVP ");
}

void CheckRecord(Rig& rig, const Options& o, std::span<const std::uint8_t> bytes) {
  const KeyRecord& r = rig.T->KeyReader.Record();
  // Both limits are inclusive: 256 and 32768 bytes can be a key, 255 and 32769 cannot, whatever
  // their first bytes.
  const bool inRange = bytes.size() >= 256 && bytes.size() <= 32768;
  const bool isKey = inRange && StartsAsKey(bytes);

  FUZZ_CHECK(static_cast<std::size_t>(r.FileSize) == bytes.size(), "FileSize is the file's size");
  FUZZ_CHECK(r.IsKeyFile == isKey, "a key file is one of key size with a key magic");
  FUZZ_CHECK(r.Digest.has_value() == isKey, "exactly the key files have a digest");
  if (isKey) FUZZ_CHECK(*r.Digest == Md5(bytes), "the digest is that of the file as stored");

  if (!isKey) {
    FUZZ_CHECK(r.State == KeyState::NotAKey && !r.ParseOk, "a file that is no key is NotAKey");
  } else if (!r.ParseOk) {
    FUZZ_CHECK(r.State == KeyState::UnknownFormat, "a key that does not parse has an unknown format");
  } else {
    // Relies on the order of the KeyState enumerators: every state a parsed key may have must lie
    // from Working to Expired.
    FUZZ_CHECK(r.State >= KeyState::Working && r.State <= KeyState::Expired,
               "a parsed key has a usable state");
    const auto& entries = rig.T->BlackList.Table().Entries;
    // Element 0 is the entry count, not a serial. Left in the range, it would break the ascending
    // order the search needs, since a negative serial such as 0x9E3799B1 may follow it.
    const bool listed = std::binary_search(entries.begin() + 1, entries.end(), r.SerialNumber);
    FUZZ_CHECK((r.State == KeyState::Blacklisted) == listed, "a parsed key is blocked exactly when listed");
  }

  const std::string& name = r.NewFileName;
  FUZZ_CHECK(name.empty() == !r.ParseOk, "exactly the parsed keys get a new name");
  FUZZ_CHECK(IsValidUtf8(name) && IsSafeFileName(name), "the new name is a plain UTF-8 file name");
  // Runs for unparsed files too, so the proposed name has to be plain even when NewFileName is
  // empty.
  FUZZ_CHECK(IsSafeFileName(ProposedUnSignedName(rig.T->KeyReader)), "the unsigned copy's name is plain");
  if (r.ParseOk) {
    FUZZ_CHECK(name.size() > 4 && name.ends_with(".key"), "a new name ends in .key");
    // Only the serial is folded for the comparison: with LowCase, 1A2B3C4D must appear as
    // 1a2b3c4d, and ".key" is lower case either way.
    const std::string hex = o.LowCase ? AsciiLower(r.SerialHex) : r.SerialHex;
    if (o.SimpleNames) {
      FUZZ_CHECK(name == hex + ".key", "a simple name is the serial number");
    } else if (o.UseAltNames) {
      FUZZ_CHECK(name == r.ProductId + "_" + hex + ".key", "an alternative name is ID and serial");
    } else {
      FUZZ_CHECK(name.ends_with("_" + hex + ".key"), "a full name ends in the serial number");
    }
  }

  const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (!r.SubFolder.empty()) {
    FUZZ_CHECK(r.SubFolder.size() > 1 && r.SubFolder.back() == separator, "a sub-folder ends in a separator");
    const std::string folder = r.SubFolder.substr(0, r.SubFolder.size() - 1);
    FUZZ_CHECK(IsSafeFileName(folder) && IsValidUtf8(folder), "a sub-folder is one plain name");
  }
  FUZZ_CHECK(IsValidUtf8(r.ReportText), "the report is UTF-8");
  FUZZ_CHECK(IsValidUtf8(r.ProductName) && IsValidUtf8(r.SerialText), "the texts from the key are UTF-8");

  bool ignored = false;
  // Inside the ignored folder the filter's verdict does not depend on state, licence type or name.
  // With the filter off nothing may be ignored.
  if (o.UseFilter && o.InIgnoredFolder) {
    ignored = true;
  } else if (o.UseFilter) {
    const int state = static_cast<int>(r.State);
    const int type = static_cast<int>(r.LicenceType);
    // Value n is tested against bit n - 1, so state 3 looks at 1 << 2, which is 4. The range test
    // keeps the shift count from going negative and lets values outside 1 to 5 pass this
    // criterion. One hit is enough, and so is a name that matches no pattern.
    ignored = (state >= 1 && state <= 5 && (o.Filter.ByState & (1 << (state - 1))) != 0) ||
              (type >= 1 && type <= 5 && (o.Filter.ByLicType & (1 << (type - 1))) != 0) ||
              !rig.T->Patterns.MatchFilterPatterns(name);
  }
  FUZZ_CHECK(r.Ignored == ignored, "the filter's verdict follows its criteria");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::filesystem::path plain = fuzz::WriteScratchFile("k.key", bytes);
  const std::filesystem::path inIgnored = fuzz::WriteScratchFile("Ignored/k.key", bytes);

  for (const Options& o : kOptions) {
    // Every member of Options that maps to a setting is assigned on each pass, so nothing carries
    // over from the previous row or input. A new member has to be copied here as well.
    AppSettings& s = rig.T->Settings;
    s.FixDate = o.FixDate;
    s.SimpleNames = o.SimpleNames;
    s.LowCase = o.LowCase;
    s.UseAltNames = o.UseAltNames;
    s.ExtraSorting = o.ExtraSorting;
    s.SelectElapsing = o.SelectElapsing;
    s.UseFilter = o.UseFilter;
    s.Filter = o.Filter;
    rig.T->KeyReader.ReadKey(o.InIgnoredFolder ? inIgnored : plain);
    CheckRecord(rig, o, bytes);
  }

  // The unsigned copy of a key that parses (read last with the first options).
  rig.T->Settings = AppSettings{};
  rig.T->KeyReader.ReadKey(plain);
  // Taken by value, because the same reader reads the unsigned copy next and the serial number of
  // the first read is still needed after that.
  const KeyRecord signedKey = rig.T->KeyReader.Record();
  if (signedKey.ParseOk) {
    const std::optional<std::vector<std::uint8_t>> copy = ZeroSignatures(bytes);
    FUZZ_CHECK(copy.has_value(), "a key that parses can be unsigned");
    FUZZ_CHECK(copy->size() == size, "an unsigned copy has the length of its key");
    rig.T->KeyReader.ReadKey(fuzz::WriteScratchFile("unsigned.key", *copy));
    const KeyRecord& r = rig.T->KeyReader.Record();
    FUZZ_CHECK(r.State == KeyState::UnknownFormat, "an unsigned copy is a key of unknown format");
    FUZZ_CHECK(r.SerialHex == signedKey.SerialHex, "an unsigned copy keeps its serial number");
  }
  return 0;
}
