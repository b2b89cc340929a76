/*
 * Writes the text files that go beside the sorted keys and shows the closing summary. The settings
 * choose between a read-me, a set of lists or nothing, and each file goes through one retry loop
 * that lets the user repeat, skip or abort. New text is put together in UTF-8 and converted to
 * code page 1251 before it is written. The summary only reads the counters the earlier passes
 * left, and keeps its lines so that they can be asked for after the window is gone.
 */
#include <span>
#include <string>

#include "run/SortingRun.h"
#include "shared/Dates.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Resources.h"
#include "shared/Text.h"
#include "shared/Version.h"

namespace vostrel {

namespace fs = std::filesystem;

void SortingRun::WriteRunFiles() {
  std::error_code ec;
  // With the error_code overload a folder that cannot be examined counts as missing instead of
  // throwing.
  if (SortedFolder.empty() || !fs::is_directory(SortedFolder, ec)) return;
  const AppSettings& settings = settings_;
  // UseAltNames is looked at first, so with both settings on the lists are still written;
  // SimpleNames alone gives no run file.
  if (settings.UseAltNames) {
    WriteAltNameLists();
    return;
  }
  if (settings.SimpleNames) return;

  std::string block;
  block += CRLF;
  block += std::string(80, '-');
  block += CRLF;
  block += "Создано программой:\t";
  block += ProgramTitle;
  block += CRLF;
  block += "Дата черного списка:\t";
  block += FormatRussianDate(blackList_.BlackListDate(), "<неизвестно>");
  block += CRLF;
  block += "Дата обработки:\t\t";
  block += FormatRussianDate(platform_.Now(), true, "<неизвестно>");
  block += CRLF;

  std::span<const unsigned char> readme = Resource("README");
  std::string data(readme.begin(), readme.end());
  // Only the new block is converted: the resource's bytes go out as they are stored.
  data += Utf8ToCp1251(block);
  const fs::path readMe = SortedFolder / "ReadMe.txt";
  // The answer is not needed, as no file follows this one; an Abort has already set StopRequested,
  // which RunSorting checks before the summary.
  WriteRunFile(readMe, [&] { return WriteFileReplacing(readMe, std::string_view(data)); });
}

// A retry calls write again from the start, so write must be repeatable. False comes back only for
// Abort; a skipped file gives true, and the caller goes on to its next one. Both put the path into
// FailedRunFiles.
bool SortingRun::WriteRunFile(const fs::path& path, const std::function<FileResult()>& write) {
  // Asked about as a key's copy is: the sorted folder is complete only
  // with its run files, and a skipped one is listed for the caller.
  while (true) {
    const FileResult written = write();
    if (written) return true;
    const MessageAnswer answer =
        AskAbortRetryIgnore({"Не могу записать файл", PathText(path), FailureLine(written)});
    if (answer == MessageAnswer::Retry) continue;
    FailedRunFiles.push_back(path);
    return answer != MessageAnswer::Abort;
  }
}

void SortingRun::WriteAltNameLists() {
  auto header = [](std::string_view title, std::int32_t count) {
    std::string text(ProgramTitle);
    text += CRLF;
    text += title;
    text += CRLF;
    text += "Количество элементов в списке: " + std::to_string(count);
    text += CRLF;
    text += CRLF;
    return Utf8ToCp1251(text);
  };
  // Lower-casing is done on UTF-8 text, hence the way there and back; without it the bytes pass
  // through unchanged.
  auto resource = [](std::string_view name, bool lower) {
    std::span<const unsigned char> bytes = Resource(name);
    std::string data(bytes.begin(), bytes.end());
    return lower ? Utf8ToCp1251(LowerCase(Cp1251ToUtf8(data))) : data;
  };
  const bool lowCase = settings_.LowCase;

  const fs::path existing = SortedFolder / "ExistingNames.csv";
  // The file and the first-row flag live inside the lambda, so a retry starts again with the
  // header and a fresh flag.
  const bool goOn = WriteRunFile(existing, [&]() -> FileResult {
    // The rows may come to far more than the other lists (one per distinct
    // product name, and a key's name may fill the key), so they go to the
    // file one by one rather than joined and converted whole.
    StreamedFile file(existing);
    file.Append(header("Список встретившихся названий продуктов", reader_.ProductRowsCount()));
    file.Append(Utf8ToCp1251("ID;По ID;По названию;Название;Поддержка"));
    file.Append(CRLF);
    bool first = true;
    const bool complete = reader_.ForEachProductRow([&file, &first](std::string_view row) {
      // The line end goes before each row but the first: rows A and B give A, CRLF, B, and the
      // Append after the loop ends the last row.
      if (!first) file.Append(CRLF);
      first = false;
      file.Append(Utf8ToCp1251(row));
    });
    file.Append(CRLF);
    // A row that cannot be read back from the list's spill file leaves the
    // list unwritten rather than short.
    if (!complete)
      return FileResult::FromSystem("cannot write", existing, std::make_error_code(std::errc::io_error));
    return file.Commit();
  });
  if (!goOn) return;
  struct List {
    const char* Name;
    std::string Text;
  };
  // Both halves of each text are in code page 1251 already, so they are joined without another
  // conversion. LowCase reaches the first two lists only.
  const List lists[] = {
      {"KnownIDs.txt", header("Список поддерживаемых идентификаторов", products_.KnownIdsCount()) +
                           resource("KNOWNIDS", lowCase)},
      {"KnownNames.txt", header("Список сигнатур названий продуктов", products_.KnownNamesCount()) +
                             resource("KNOWNNAMES", lowCase)},
      {"OftenNames.txt", header("Список дополнительно сортируемых продуктов", products_.OftenNamesCount()) +
                             resource("OFTENNAMES", false)},
  };
  for (const List& list : lists) {
    const fs::path path = SortedFolder / list.Name;
    // After an Abort the remaining lists are neither tried nor added to FailedRunFiles.
    if (!WriteRunFile(path, [&] { return WriteFileReplacing(path, std::string_view(list.Text)); })) return;
  }
}

void SortingRun::ShowSummary() {
  std::vector<std::string> lines = {"Обработка завершена.", "",
                                    "Просмотрено файлов:\t" + std::to_string(KeysFound),
                                    "Уникальных ключей:\t" + std::to_string(UniqueKeys)};
  if (DuplicatesMarked) {
    progress_.RefreshProgress(0, KeyPaths.Count());
    ui_.Show(MessageIcon::Information, MessageButtons::Ok, 1,
             {"Обнаружены различные ключи с совпадающими именами.",
              "Они помечены символом ~ в начале имени файла."});
  }
  // The second test keeps a run with no unique keys, where 0 equals 0, from getting a line about
  // zero ignored keys.
  if (IgnoredCount == UniqueKeys && IgnoredCount > 0) {
    lines.push_back("Проигнорировано:\t\t" + std::to_string(IgnoredCount));
  }
  if (KeyPaths.Count() == 0) {
    lines.push_back("");
    lines.push_back("Никаких изменений в файловую систему не внесено.");
    // Copied before the move below empties lines.
    summaryLines_ = lines;
    ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1, std::move(lines));
  } else {
    lines.push_back("");
    lines.push_back("в том числе");
    // The total includes the elapsing keys, and the brackets split it: 5 working and 2 elapsing
    // show as 7 (5/2).
    std::string working = "Рабочих:\t\t\t" + std::to_string(WorkingCount + ElapsingCount);
    if (ElapsingCount > 0) {
      working += " (" + std::to_string(WorkingCount) + "/" + std::to_string(ElapsingCount) + ")";
    }
    lines.push_back(working);
    if (BlacklistedCount > 0) lines.push_back("Заблокированных:\t" + std::to_string(BlacklistedCount));
    if (ExpiredCount > 0) lines.push_back("Истекших:\t\t" + std::to_string(ExpiredCount));
    if (UnknownCount > 0) lines.push_back("Неизвестных:\t\t" + std::to_string(UnknownCount));
    if (IgnoredCount > 0) lines.push_back("Проигнорированных:\t" + std::to_string(IgnoredCount));
    if (!FailedCopies.empty()) lines.push_back("Не скопировано:\t\t" + std::to_string(FailedCopies.size()));
    // Kept before the closing question is added, so SummaryText does not repeat it.
    summaryLines_ = lines;
    if (keysCopied_ == 0) {
      // Every copy failed: there is no folder to open.
      lines.push_back("");
      lines.push_back("Ни один ключ не скопирован.");
      // Kept a second time, since this last line is part of the result and not a question.
      summaryLines_ = lines;
      ui_.Show(MessageIcon::Warning, MessageButtons::Ok, 1, std::move(lines));
      // The early return passes by the call at the end, so the window is unloaded here.
      ui_.ForceUnload();
      return;
    }
    lines.push_back("");
    lines.push_back("Открыть папку с ключами в окне проводника?");
    MessageAnswer answer = ui_.Show(MessageIcon::Information, MessageButtons::YesNo, 1, std::move(lines));
    if (answer == MessageAnswer::Yes) platform_.ShellOpen(SortedFolder);
  }
  ui_.ForceUnload();
}

std::string SortingRun::SummaryText(std::string_view lineEnd) const { return Join(summaryLines_, lineEnd); }

}  // namespace vostrel
