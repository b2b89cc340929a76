/*
 * Keeps one table of black-listed key serials in use and picks it from several sources. Loading
 * begins with the list carried in the program; files from the anti-virus folders and the program
 * folder then replace it when their date is later, and a file the user opens replaces it when the
 * user agrees. The table changes as a whole after the checks have passed, while a summary of each
 * source is kept beside it for display. Lookups, texts and saves read that table, except that a
 * binary save goes back to the bytes the list came from. Lookups need the entries in ascending
 * order, which is why loading insists on it.
 */
#include "blacklist/BlackList.h"

#include <cstdio>
#include <system_error>

#include "blacklist/BlackListFormat.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Resources.h"
#include "shared/Text.h"

namespace vostrel {

namespace {

namespace fs = std::filesystem;

// Files outside this range are no black lists; the upper bound also keeps a
// wrongly chosen huge file out of memory.
constexpr std::uintmax_t MinimumFileSize = 1024;
// 2 * 1024 * 1024 bytes. A file of exactly either bound is still accepted.
constexpr std::uintmax_t MaximumFileSize = 2097152;

constexpr std::string_view Unknown = "<неизвестно>";

std::size_t Index(BlackListSource source) { return static_cast<std::size_t>(source); }

// Guards the indexing of SourceSummaries: callers test a source here before they use its number as
// an index.
bool IsRealSource(BlackListSource source) {
  return source >= BlackListSource::SourceBuiltIn && source <= BlackListSource::SourceUserFile;
}

// The date comes first because LoadBlackListFile compares summaries as plain text, and ISO dates
// sort as text in date order.
std::string Summary(Date date, std::size_t length) {
  return FormatIsoDate(date, Unknown) + "/" + std::to_string(length);
}

// Touches nothing but A to Z, so the bytes of non-Latin letters in a UTF-8 path are compared as
// they are, whatever the locale.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Replaces every occurrence of an ASCII word, letter case ignored; the
// replacement is not searched again.
std::string ReplaceIgnoringCase(const std::string& text, std::string_view word, const std::string& by) {
  // With the word "%DataRoot%" and the replacement "C:\Data", the text "%DATAROOT%\Bases" matches
  // at 0, i jumps by the ten characters of the word, and the rest is copied, giving
  // "C:\Data\Bases". The word must not be empty, or i would stop advancing.
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    // The length test comes first and keeps text[i + k] inside the text in the loop below.
    bool match = i + word.size() <= text.size();
    for (std::size_t k = 0; match && k < word.size(); ++k)
      match = AsciiLower(text[i + k]) == AsciiLower(word[k]);
    if (match) {
      result += by;
      i += word.size();
    } else {
      result += text[i++];
    }
  }
  return result;
}

std::string Hex8(std::int32_t value) {
  // Eight digits and the closing NUL. The value is printed as unsigned, so -1 comes out as
  // FFFFFFFF.
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
  return buffer;
}

// Whether a save onto target would copy the existing source file onto
// itself: the source's path typed again (relative or full), or another name
// of the same file (a link, "." inside, and on case-blind file systems
// another letter case).
bool SavesOntoSource(const fs::path& target, const fs::path& source) {
  std::error_code ec;
  // A source that has vanished is not treated as a copy onto itself, so the save goes on and can
  // report the absent source instead.
  return fs::exists(source, ec) && IsSameFile(target, source);
}

// Some systems refuse to replace a read-only file; the user chose to
// overwrite it.
void AllowReplacing(const fs::path& target) {
  // Errors are swallowed here: if the permission cannot be changed, the write that follows reports
  // its own failure. A target that does not exist or is no regular file is left alone.
  std::error_code ec;
  if (fs::is_regular_file(target, ec))
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
}

}  // namespace

BlackList::BlackList(UserInterface& ui, Platform& platform, const StartupValues& startup)
    : ui_(ui), platform_(platform), startup_(startup), builtIn_(Resource("BLACKLIST")) {}

// An empty resource, unrecognised data and a table out of order all end in the same message.
// table_ is not written before both checks have passed.
bool BlackList::LoadBuiltInBlackList() {
  Date date = builtIn_.empty() ? NoDate : CheckBlackListData(builtIn_);
  if (date != NoDate) {
    std::vector<std::int32_t> entries = ExtractBlackListTable(builtIn_);
    if (CheckSortOrder(BlackListEntries(entries)) == SortOrder::Ascending) {
      table_.Date = date;
      table_.Source = BlackListSource::SourceBuiltIn;
      // The length must be taken before the move below empties entries.
      table_.Length = static_cast<std::int32_t>(entries.size());
      table_.Entries = std::move(entries);
      // The carried list has no file behind it; SaveBlackListAsBinary writes builtIn_ for this
      // source.
      table_.SourcePath.clear();
      table_.SourceSummaries[Index(BlackListSource::SourceBuiltIn)] = Summary(date, table_.Entries.size());
      return true;
    }
  }
  ui_.Show(MessageIcon::Error, MessageButtons::Ok, 1,
           {"Не могу загрузить встроенный черный список.", "Исполняемый файл программы поврежден.",
            "Программа будет закрыта."});
  return false;
}

bool BlackList::LoadBlackLists() {
  // A reload starts from nothing, so a list the user opened earlier, and its summary, are dropped.
  table_ = BlackListTable{};
  fs::path programFolderList = ProgramFolderBlackListPath();
  if (!LoadBuiltInBlackList()) return false;
  // The order of loading settles ties: a file must be strictly newer than the list in use, so on
  // equal dates the carried list wins over the anti-virus ones, and those over the program folder.
  for (const std::string& key : AntivirusRegistryKeys())
    LoadBlackListFile(GetAntivirusBlackListPath(key), BlackListSource::SourceAntivirus);
  LoadBlackListFile(programFolderList, BlackListSource::SourceProgramFolder);
  return true;
}

// Works on a candidate of its own and replaces the list in use at the very end, so an early return
// leaves that list as it was. Files found by the program drop out silently until the question
// about sorting, whereas a user's file is asked about on the way.
void BlackList::LoadBlackListFile(const fs::path& path, BlackListSource source) {
  if (path.empty() || !IsRealSource(source)) return;
  const bool user = source == BlackListSource::SourceUserFile;
  const std::string pathText = PathText(path);

  std::error_code ec;
  // With the error code, a path without a file ends the load quietly instead of throwing; that is
  // the ordinary case for the places searched at start.
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return;
  if (size < MinimumFileSize || size > MaximumFileSize) {
    if (user)
      ui_.Show(MessageIcon::Error, MessageButtons::Ok, 1,
               {"Предложенный файл", pathText, "не является файлом черного списка."});
    return;
  }
  std::optional<Bytes> bytes = ReadWholeFile(path, MaximumFileSize);
  if (!bytes) return;

  Date date = CheckBlackListData(*bytes);
  if (user && date == NoDate) {
    MessageAnswer answer =
        ui_.Show(MessageIcon::Question, MessageButtons::YesNo, 2,
                 {"Предложенный файл", pathText, "не является поддерживаемым файлом черного списка.", "",
                  "Продолжать открытие файла?"});
    // UnknownDate differs from NoDate, so a file the user insists on gets past the next test.
    if (answer == MessageAnswer::Yes) date = UnknownDate;
  }
  if (date == NoDate) return;

  std::vector<std::int32_t> candidate = ExtractBlackListTable(*bytes);
  const std::string summary = Summary(date, candidate.size());
  // A reference into table_, so the assignments below change the stored summary in place; previous
  // is a copy, kept to undo them.
  std::string& stored = table_.SourceSummaries[Index(source)];
  const std::string previous = stored;
  // The three anti-virus keys share one summary: it shows the greatest,
  // whether or not that list ends up in use.
  if (!user && summary > previous) stored = summary;

  bool take = false;
  if (user) {
    MessageAnswer answer =
        ui_.Show(MessageIcon::Information, MessageButtons::YesNo, 1,
                 {"Предложенный файл черного списка", pathText,
                  "имеет следующие параметры:", "дата списка:\t" + FormatRussianDate(date, Unknown),
                  "длина списка:\t" + std::to_string(candidate.size()), "",
                  "Использовать его как источник черного списка?"});
    take = answer == MessageAnswer::Yes;
  } else {
    take = date > table_.Date;
  }
  if (!take) return;

  // Asked only about a list that is about to be used, since lookups depend on the order.
  if (CheckSortOrder(BlackListEntries(candidate)) != SortOrder::Ascending) {
    MessageAnswer answer =
        ui_.Show(MessageIcon::Warning, MessageButtons::YesNo, 2,
                 {"Загружаемый файл черного списка не отсортирован", "или содержит повторяющиеся ключи.",
                  "Это верный признак того, что файл поврежден", "либо имеет неизвестный формат.",
                  "Источник этого файла: " + SourceName(source) + ".", "",
                  "Вы хотите отсортировать и использовать этот", "подозрительный файл (НЕ рекомендуется)?"});
    if (answer != MessageAnswer::Yes) {
      // Takes back the summary written above, so a refused list is not shown as a source.
      stored = previous;
      return;
    }
    SortTable(BlackListEntries(candidate));
    // Sorting cannot remove repeated keys, so the test is for NotAscending here and not, as above,
    // for anything other than Ascending.
    if (CheckSortOrder(BlackListEntries(candidate)) == SortOrder::NotAscending) {
      ui_.Show(MessageIcon::Error, MessageButtons::Ok, 1, {"Не удалось отсортировать файл.", pathText});
      stored = previous;
      return;
    }
  }

  table_.Date = date;
  table_.Source = source;
  table_.Length = static_cast<std::int32_t>(candidate.size());
  table_.SourcePath = path;
  table_.Entries = std::move(candidate);
  // For a user's file this is the first time its summary is stored; one the user declined leaves
  // no trace in SourceLines.
  stored = summary;
}

void BlackList::OpenUserBlackList(const fs::path& path) {
  LoadBlackListFile(path, BlackListSource::SourceUserFile);
}

const std::array<std::string, 3>& BlackList::AntivirusRegistryKeys() {
  // Built once on the first call, so the returned reference stays valid for the rest of the
  // program.
  static const std::array<std::string, 3> keys = {
      "SOFTWARE\\KasperskyLab\\AVP6\\environment",
      "SOFTWARE\\KasperskyLab\\protected\\AVP7\\environment",
      "SOFTWARE\\KasperskyLab\\protected\\AVP8\\environment",
  };
  return keys;
}

std::string BlackList::ReadRegistryString(const std::string& keyPath, const std::string& valueName) {
  return platform_.ReadRegistryString(keyPath, valueName);
}

fs::path BlackList::GetAntivirusBlackListPath(const std::string& keyPath) {
  std::string dataRoot = ReadRegistryString(keyPath, "DataRoot");
  std::string bases = ReadRegistryString(keyPath, "Bases");
  // Both values are needed. The empty path returned otherwise is skipped by LoadBlackListFile,
  // which is how an absent product is passed over.
  if (dataRoot.empty() || bases.empty()) return {};
  // The products write their bases folder relative to DataRoot; nothing
  // else in the value is expanded, and its own trailing separator is kept.
  std::string text = ReplaceIgnoringCase(bases, "%DataRoot%", dataRoot);
  text += PathSeparator;
  text += "black.lst";
  return PathFromUtf8(text);
}

fs::path BlackList::ProgramFolderBlackListPath() const {
  fs::path folder = startup_.ProgramFolder;
  // A program path without a folder part leaves this empty as well, and the result is then plain
  // "black.lst" in the current folder.
  if (folder.empty()) folder = platform_.ProgramPath().parent_path();
  return folder / "black.lst";
}

// Relies on the ascending order that loading has established; code that fills Entries must keep
// it.
bool BlackList::IsBlackListed(std::int32_t serial) const {
  return SortedTableContains(BlackListEntries(table_.Entries), serial);
}

const std::string& BlackList::SourceSummary(BlackListSource source) const {
  // Gives the reference something lasting to refer to when the source has no summary slot.
  static const std::string none;
  return IsRealSource(source) ? table_.SourceSummaries[Index(source)] : none;
}

std::string BlackList::SourceName(BlackListSource source) {
  switch (source) {
    case BlackListSource::SourceBuiltIn: return "встроенный файл black.lst";
    case BlackListSource::SourceAntivirus: return "установленный антивирус";
    case BlackListSource::SourceProgramFolder: return "папка программы";
    case BlackListSource::SourceUserFile: return "пользовательский файл";
    default: return {};
  }
}

std::string BlackList::CurrentSourceName() const { return SourceName(table_.Source); }

std::vector<std::string> BlackList::SourceLines() const {
  std::vector<std::string> lines;
  // The numbers 1 to 4 must stay the values of the four sources SourceName knows; a new source
  // needs this bound, IsRealSource and SourceName changed together.
  for (int i = 1; i <= 4; ++i) {
    auto source = static_cast<BlackListSource>(i);
    const std::string& summary = table_.SourceSummaries[Index(source)];
    // The shortest name takes a second tab, to bring its summary towards the column of the others.
    lines.push_back(SourceName(source) + (source == BlackListSource::SourceProgramFolder ? "\t\t" : "\t") +
                    (summary.empty() ? std::string("          <нет>") : summary));
  }
  return lines;
}

std::string BlackList::AllSourcesText() const { return Join(SourceLines(), CRLF); }

std::vector<std::string> BlackList::EnvironmentLines() const {
  std::vector<std::string> lines = {
      "Дата черного списка:\t" + FormatRussianDate(table_.Date, Unknown),
      "Текущая системная дата:\t" + FormatRussianDate(platform_.Today(), Unknown),
      "Источник черного списка:\t" + CurrentSourceName(),
      "Ключей в черном списке:\t" + std::to_string(table_.Length),
      "",
      "Все источники черного списка:",
  };
  // The loop keeps the returned vector alive until it ends, so its strings can be moved out rather
  // than copied.
  for (std::string& line : SourceLines()) lines.push_back(std::move(line));
  return lines;
}

std::string BlackList::BlackListText() const {
  std::string text;
  text += "Черный список Лаборатории Касперского";
  text += CRLF;
  text += "Дата списка:\t" + FormatRussianDate(table_.Date, Unknown);
  text += CRLF;
  text += "Длина списка:\t" + std::to_string(table_.Length);
  text += CRLF;
  text += CRLF;
  const std::size_t count = table_.Entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    text += Hex8(table_.Entries[i]);
    // Eight numbers to a row: ten entries give rows of eight and two. The last entry ends its row
    // too, and when it is also the eighth, one line break serves for both.
    if (i % 8 == 7 || i + 1 == count)
      text += CRLF;
    else
      text += ' ';
  }
  return text;
}

std::string BlackList::ProposedSaveName() const { return "black_" + FormatIsoDate(table_.Date, "xxx"); }

void BlackList::SaveBlackListAsText(const fs::path& target) {
  AllowReplacing(target);
  // The view looks into a temporary string that lives until this whole expression is done, long
  // enough for the write; a view kept in a variable of its own would dangle.
  if (const FileResult written = WriteFileReplacing(target, std::string_view(Utf8ToCp1251(BlackListText())));
      !written) {
    ShowSaveFailure(target, written);
    return;
  }
  MessageAnswer answer =
      ui_.Show(MessageIcon::Question, MessageButtons::YesNo, 1,
               {"Файл черного списка сохранен успешно.", "Открыть его в текстовом редакторе?"});
  // The platform falls back to a plain text editor when the shell has no
  // handler for the file.
  if (answer == MessageAnswer::Yes) platform_.ShellOpen(target);
}

void BlackList::SaveBlackListAsBinary(const fs::path& target) {
  const bool builtIn = table_.Source == BlackListSource::SourceBuiltIn;
  // Tested before the target is touched, because replacing a file with itself could destroy the
  // only copy of the list.
  if (!builtIn && !table_.SourcePath.empty() && SavesOntoSource(target, table_.SourcePath)) {
    ui_.Show(MessageIcon::Information, MessageButtons::Ok, 1,
             {"Попытка скопировать файл сам в себя.", "Можете считать ее успешной :)"});
    return;
  }
  FileResult written;
  if (builtIn) {
    AllowReplacing(target);
    written = WriteFileReplacing(target, builtIn_);
  } else {
    std::error_code ec;
    if (table_.SourcePath.empty() || !fs::is_regular_file(table_.SourcePath, ec)) {
      // The target is left as it was: there is nothing to put in its place.
      ui_.Show(MessageIcon::Error, MessageButtons::Ok, 1,
               {"Ошибка сохранения файла черного списка:", "файл-источник отсутствует."});
      return;
    }
    // Comes after the source check, so a save that cannot happen does not change the target's
    // permissions.
    AllowReplacing(target);
    // Copies the file as it now is on disk, not table_.Entries: a list sorted while loading is
    // saved in the file's own order, and changes made to the file since then are included.
    written = CopyFileReplacing(table_.SourcePath, target);
  }
  if (written)
    ui_.Show(MessageIcon::Information, MessageButtons::Ok, 1, {"Файл черного списка сохранен успешно."});
  else
    ShowSaveFailure(target, written);
}

void BlackList::ShowSaveFailure(const fs::path& target, const FileResult& failure) {
  ui_.Show(
      MessageIcon::Error, MessageButtons::Ok, 1,
      {"Возникли ошибки при сохранении", "файла черного списка.", PathText(target), FailureLine(failure)});
}

}  // namespace vostrel
