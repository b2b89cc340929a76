/*
 * Reads one key file, judges its state and works out its new name, subfolder, filter verdict and
 * report. LoadKey does the parsing with nothing but its arguments; FinishKey then moves the result
 * into record_ and completes it with the reader's settings, product names, black list and
 * patterns. The steps inside FinishKey depend on their order: the name uses the identified
 * product, the filter tests the state and the finished name, and the report prints the filter's
 * verdict. ReadKey joins both halves for a single file.
 */
#include "keys/KeyReader.h"

#include <cmath>

#include "keys/KeyParser.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace {

// Commercial keys and unknown type values both answer false, so callers test for commercial
// separately.
bool IsSpecialType(LicenceType type) {
  return type == LicenceType::Beta || type == LicenceType::Trial || type == LicenceType::Nfr ||
         type == LicenceType::Oem;
}

// Lower case throughout, except that a first letter outside ASCII (the
// Cyrillic first letter of "ВETA" or "ТRIAL") stays a capital.
std::string LowerKeepingCyrillicCapital(const std::string& text) {
  std::string lower = LowerCase(text);
  // A first byte from 0x80 up belongs to a multi-byte character, which cannot be changed as a
  // single char; hence the detour through UTF-32.
  if (lower.empty() || static_cast<unsigned char>(lower[0]) < 0x80) return lower;
  std::u32string wide = ToU32(lower);
  if (wide.empty()) return lower;
  wide[0] = UpperChar(wide[0]);
  return FromU32(wide);
}

// Commercial keys show how long they are valid only when the period is
// clearly shorter than the span between their dates.
bool ShowsValidity(const KeyRecord& r) {
  if (r.LicenceType != LicenceType::Commercial) return true;
  const int days = r.ValidityDays;
  int slack;
  if (days <= 100) {
    slack = 35;
  } else if (days <= 183) {
    slack = 65;
  } else {
    // A 365-day key gets a slack of 122, so its period is shown only when its dates lie more than
    // 487 days apart. A 30-day key needs more than 65.
    slack = static_cast<int>(std::lround(days / 3.0));
  }
  return days + slack < DaysBetween(r.CreatedOn, r.ExpiresOn);
}

// Value 3 tests the bit worth 4, so a mask of 4 | 8 | 16 covers 3, 4 and 5. A mask of 0 switches
// the criterion off, and the range test keeps the shift valid.
bool InMask(std::int32_t mask, std::int32_t value) {
  if (mask <= 0 || value < 1 || value > 5) return false;
  return (mask & (1 << (value - 1))) != 0;
}

}  // namespace

std::string_view StateText(KeyState state) {
  switch (state) {
    case KeyState::NotAKey: return "файл не является ключом";
    case KeyState::Working: return "ключ рабочий";
    case KeyState::Elapsing: return "ключ рабочий, но заканчивается";
    case KeyState::Blacklisted: return "ключ заблокирован";
    case KeyState::Expired: return "срок действия ключа истек";
    case KeyState::UnknownFormat: return "неизвестный (устаревший?) формат ключа";
  }
  return {};
}

// The default covers keys that were recognised but cannot be used: blacklisted, expired or of
// unknown format.
MessageIcon KeyInfoIcon(KeyState state) {
  switch (state) {
    case KeyState::NotAKey: return MessageIcon::Error;
    case KeyState::Working:
    case KeyState::Elapsing: return MessageIcon::Information;
    default: return MessageIcon::Warning;
  }
}

// Answers true when the key is to be left out. One fulfilled criterion is enough, so each further
// one can only drop more keys. The state, product and NewFileName must be filled in before the
// call.
bool ApplyFilter(const AppSettings& settings, const FilterPatterns& patterns, const KeyRecord& key,
                 const std::filesystem::path& ignoredFolder) {
  if (!settings.UseFilter) return false;
  const KeyFilter& filter = settings.Filter;

  // The cheap numeric criteria first.
  if (filter.ByProductCorp && key.ParseOk && !key.IsHomeProduct) return true;
  // Keys that did not parse pass both product criteria, as the home flag is not relied on for
  // them.
  if (filter.ByProductHome && key.ParseOk && key.IsHomeProduct) return true;
  if (InMask(filter.ByState, static_cast<std::int32_t>(key.State))) return true;
  if (InMask(filter.ByLicType, static_cast<std::int32_t>(key.LicenceType))) return true;
  // With a limit of 5, keys for fewer than 5 licences are left out; 0 turns the test off.
  if (filter.ByLicCount > 0 && key.LicenceCount < filter.ByLicCount) return true;

  if (filter.InDirIgnored && !ignoredFolder.empty()) {
    // The separator keeps a sibling such as "Ignored2" out.
    std::string folder = PathUtf8(ignoredFolder);
    if (folder.empty() || folder.back() != PathSeparator) {
      folder += PathSeparator;
    }
    // Both sides are put in upper case, so the folder matches however its letters are written.
    if (StartsWith(UpperCase(PathUtf8(key.Path)), UpperCase(folder))) return true;
  }

  if (filter.HasStr || filter.HasNotStr) {
    bool match = patterns.MatchFilterPatterns(key.NewFileName);
    // HasStr drops the keys that match, HasNotStr those that do not. The presets use the second,
    // so their patterns name the keys to keep.
    return (filter.HasStr && match) || (filter.HasNotStr && !match);
  }
  return false;
}

// The product rows pile up from key to key, so a new run has to begin here.
void KeyReader::InitKeyReader() {
  productRows_.Clear();
  productRows_.OriginalCase = true;
  ResetKeyRecord(record_);
}

void KeyReader::ReadKey(const std::filesystem::path& path) {
  // Keep the byte buffer of the previous key so that reading many keys does
  // not allocate it again each time.
  ParsedKey key;
  key.Record.Path = path;
  key.Record.Data.swap(spare_);
  LoadKey(key, settings_.FixDate);
  // Release the bytes; the buffer itself waits for the next key.
  spare_.swap(key.Record.Data);
  // Clearing a vector keeps its capacity, which the swap at the next call hands to LoadKeyFile.
  spare_.clear();
  FinishKey(std::move(key), true);
}

// Fills key alone and reads no setting except the fixDate it is given. FinishKey has to follow
// before the state, name or report exist.
void KeyReader::LoadKey(ParsedKey& key, bool fixDate, std::vector<std::uint8_t>* fileBytes, KeyDigest digest,
                        SizedFileReader* reader) {
  KeyRecord& r = key.Record;
  key.Loaded = LoadKeyFile(r, digest, reader);
  r.ParseOk = key.Loaded;
  if (!key.Loaded) return;
  // Copied at this point because CheckSignatures changes Data in place; a caller that wants the
  // bytes as they are on disk can get them only before that.
  if (fileBytes != nullptr && r.IsKeyFile) fileBytes->assign(r.Data.begin(), r.Data.end());
  // Each step is run and its answer kept. Joined directly with &&, the first failure would skip
  // the later steps and leave their fields out of the report.
  const bool signatures = CheckSignatures(r);
  const bool header = ParseKeyHeader(r);
  const bool licence = ParseLicenceFields(r, fixDate);
  const bool product = ParseProduct(r);
  r.ParseOk = signatures && header && licence && product;
}

void KeyReader::FinishKey(ParsedKey key, bool withReport) {
  record_ = std::move(key.Record);
  record_.Data.clear();

  const AppSettings& settings = settings_;
  // Depends on Loaded and not on ParseOk, so a damaged key still gets a product name where its
  // fields allow one.
  if (key.Loaded) {
    ProductIdentity identity =
        products_.IdentifyProduct(record_.ProductMajor, record_.ProductMinor, record_.ProductName);
    record_.ShortName = settings.LowCase ? LowerCase(identity.ShortName) : std::move(identity.ShortName);
    record_.IsHomeProduct = identity.IsHomeProduct;
    record_.IdentifiedByName = identity.IdentifiedByName;
  }

  // A key adds at most one row: its product name is bounded by the largest
  // key file (32 KB of Windows-1251, at most three UTF-8 bytes each), the
  // other fields are short, and the list keeps each row once, past its
  // memory budget on disk.
  if (settings.UseAltNames && !record_.ProductName.empty() && !record_.ProductId.empty()) {
    const ProductNames& products = products_;
    // A finished row looks like "1229-850;~ShortA;ShortB;Full name;+". The tilde appears when the
    // ID prefers the name, and the last sign tells whether the key parsed.
    std::string row = record_.ProductId;
    row += ';';
    if (products.IdPrefersName()) row += '~';
    row += products.ShortNameById();
    row += ';';
    row += products.ShortNameByName();
    row += ';';
    row += record_.ProductName;
    row += ';';
    row += record_.ParseOk ? '+' : '-';
    if (!productRows_.Exists(row)) productRows_.Add(row);
  }

  EvaluateState();
  BuildNewName();
  record_.Ignored = ApplyFilter(settings, patterns_, record_, ignoredFolder_);
  if (withReport) {
    BuildKeyReport(true);
  } else {
    // Cleared so that no report from elsewhere stays attached to this key.
    record_.ReportText.clear();
  }
}

// The first fitting state wins: a key on the black list is reported as such even when it has also
// expired. Dates are compared only for keys that parsed, which guarantees a real expiry date.
void KeyReader::EvaluateState() {
  const AppSettings& settings = settings_;
  KeyRecord& r = record_;
  if (!r.ParseOk) {
    r.State = r.IsKeyFile ? KeyState::UnknownFormat : KeyState::NotAKey;
  } else if (blackList_.IsBlackListed(r.SerialNumber)) {
    r.State = KeyState::Blacklisted;
  } else {
    const std::chrono::sys_days today{platform_.Today()};
    const std::chrono::sys_days expiry{r.EffectiveExpiry};
    // A key that ends today is not yet expired. With a range of 30 on 1 March, an expiry on 30
    // March counts as elapsing and one on 31 March as working.
    if (expiry < today) {
      r.State = KeyState::Expired;
    } else if (today + std::chrono::days{settings.ElapsingRange} > expiry) {
      r.State = settings.SelectElapsing ? KeyState::Elapsing : KeyState::Working;
    } else {
      r.State = KeyState::Working;
    }
  }

  r.SubFolder.clear();
  // Subfolders exist only with extra sorting, for a product with a short name and without
  // alternative names.
  if (r.ShortName.empty() || !settings.ExtraSorting || settings.UseAltNames) return;
  if (r.LicenceType == LicenceType::Commercial) {
    r.SubFolder = products_.FindOftenName(r.ShortName);
  } else if (IsSpecialType(r.LicenceType)) {
    // Special types are grouped by type instead of product, but only when the product has an
    // often-used name at all.
    if (!products_.FindOftenName(r.ShortName).empty()) r.SubFolder = LicenceTypeWord(r.LicenceType);
  }
  // Added only to a real folder name, so an empty SubFolder still means no subfolder.
  if (!r.SubFolder.empty()) r.SubFolder += PathSeparator;
}

// Leaves the name empty for a key that did not parse. The long form, for an NFR key of product ABC
// with 365 days and 5 licences, and D for the date, is "NFR_ABC_D=365_x5_0A1B2C3D.key".
void KeyReader::BuildNewName() {
  const AppSettings& settings = settings_;
  KeyRecord& r = record_;
  r.NewFileName.clear();
  if (r.ParseOk) {
    if (settings.SimpleNames) {
      r.NewFileName = r.SerialHex + ".key";
    } else if (settings.UseAltNames) {
      r.NewFileName = r.ProductId + "_" + r.SerialHex + ".key";
    } else {
      std::string& name = r.NewFileName;
      if (r.LicenceType != LicenceType::Commercial) name += r.ZeroSection;
      name += r.ShortName.empty() ? r.ProductId : r.ShortName;
      // The filter patterns are matched against this name, and the magazine preset looks for "!_"
      // and "=". Changing these signs or their order changes which keys it keeps.
      if (r.NfrBasis) name += '!';
      name += '_';
      name += FormatIsoDate(r.EffectiveExpiry, "");
      if (ShowsValidity(r)) {
        name += '=';
        name += std::to_string(r.ValidityDays);
      }
      name += '_';
      // A single licence is the normal case and is left out of the name.
      if (r.LicenceCount > 1) {
        name += 'x';
        name += std::to_string(r.LicenceCount);
        name += '_';
      }
      name += r.SerialHex;
      name += ".key";
    }
  }

  if (settings.LowCase) {
    if (!r.NewFileName.empty()) r.NewFileName = LowerKeepingCyrillicCapital(r.NewFileName);
    // The folder of a commercial key keeps the spelling that FindOftenName returned.
    if (!r.SubFolder.empty() && IsSpecialType(r.LicenceType))
      r.SubFolder = LowerKeepingCyrillicCapital(r.SubFolder);
  }
}

void KeyReader::BuildKeyReport(bool withNameAndFilter) {
  const KeyRecord& r = record_;
  // Zero stands for a value that was not read and is shown as blank.
  const auto number = [](std::int32_t n) { return n == 0 ? std::string() : std::to_string(n); };
  const auto date = [](Date d) { return d == NoDate ? std::string() : FormatRussianDate(d, "<неизвестно>"); };

  std::string blackList;
  if (r.SerialNumber > 0) {
    blackList = FormatIsoDate(blackList_.BlackListDate(), "<неизвестно>");
    blackList += " - ";
    blackList += r.State == KeyState::Blacklisted ? "ключ заблокирован" : "ключ чист";
  }

  std::string& t = record_.ReportText;
  t.clear();
  const auto line = [&t](std::string_view label, std::string_view value) {
    t += label;
    t += value;
    t += CRLF;
  };
  line("Проверяемый файл-ключ:", "");
  line(PathText(r.Path), "");
  line("Размер файла, байт:\t", std::to_string(r.FileSize));
  line("Состояние ключа:\t\t", StateText(r.State));
  line("", "");
  line("Название продукта:\t", r.ProductName);
  // "0000-000" is what FormatProductId makes of two zeros, so it is shown as blank too.
  line("ID продукта:\t\t", r.ProductId == "0000-000" ? std::string() : r.ProductId);
  line("Дата создания:\t\t", date(r.CreatedOn));
  line("Дата истечения:\t\t", date(r.ExpiresOn));
  line("Срок действия, дней:\t", number(r.ValidityDays));
  line("Тип лицензии:\t\t", r.LicenceTypeText);
  line("Количество лицензий:\t", number(r.LicenceCount));
  line("Черный список:\t\t", blackList);
  if (withNameAndFilter) {
    line("", "");
    line("Новое имя файла:\t\t", r.NewFileName);
    // Ignored means something only after ApplyFilter has run with the filter switched on.
    if (settings_.UseFilter) {
      line("Фильтр:\t\t\t", r.Ignored ? "ключ будет проигнорирован" : "ключ считается нужным");
    }
  }
  // Every line ends with CRLF, so there is always one to take off.
  t.resize(t.size() - CRLF.size());  // no line break after the last line
}

// Goes through the full ReadKey, so it replaces the current record and may add a product row. A
// file that cannot be loaded is shown as well, with the error icon.
void KeyReader::ShowKeyInfo(const std::filesystem::path& path) {
  ReadKey(path);
  ui_.Show(KeyInfoIcon(record_.State), MessageButtons::Ok, 1, {record_.ReportText});
}

}  // namespace vostrel
