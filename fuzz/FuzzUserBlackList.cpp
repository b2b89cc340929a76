// A black list the user opens: the first input byte answers the questions
// (bit 0 "not supported, go on?", bit 1 "use it?", bit 2 "sort it?"), the
// rest is the file. The questions come in their order and only when due;
// a list is taken only after every Yes it needs, and then whole: its date,
// its length, every value of the file in ascending order. Any No leaves the
// list in use and every summary as they were. All texts are UTF-8.
#include <algorithm>

#include "FuzzSupport.h"
#include "app/Program.h"
#include "blacklist/BlackListFormat.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"

namespace {

using namespace vostrel;
using vostrel::fuzz::IsValidUtf8;

// Each input reloads the built-in list and then offers its file to OpenUserBlackList, while
// ScriptedUi records every message and answers from the first byte. The target follows the same
// decision itself, collecting the questions that are due and the date, length and values to
// expect, and compares them with the messages and the table. The values of Question double as bit
// numbers in the answer byte, so the dialog and the expectation read the same bits. Whichever list
// is then in use is probed with lookups.
enum Question { AskUnsupported, AskUse, AskSort, OtherMessage };

// A question is known by its icon together with its exact first line. The icon is needed: the
// refusal of a wrong size also begins with "Предложенный файл", but as an error, and must count as
// OtherMessage.
Question Kind(const Message& m) {
  if (m.Lines.empty()) return OtherMessage;
  if (m.Icon == MessageIcon::Question && m.Lines[0] == "Предложенный файл") return AskUnsupported;
  if (m.Icon == MessageIcon::Information && m.Lines[0] == "Предложенный файл черного списка") return AskUse;
  if (m.Icon == MessageIcon::Warning && m.Lines[0] == "Загружаемый файл черного списка не отсортирован")
    return AskSort;
  return OtherMessage;
}

// Answers each question by its kind, whatever came before it.
class ScriptedUi : public test::FakeUi {
 public:
  std::uint8_t Bits = 0;
  MessageAnswer ShowMessage(const Message& message) override {
    Messages.push_back(message);
    const Question q = Kind(message);
    if (q == OtherMessage) return message.DefaultAnswer();
    // With Bits 0x06 the unsupported question gets No, the other two Yes. OtherMessage has
    // returned above, so its value is never used as a bit number.
    return (Bits >> q) & 1 ? MessageAnswer::Yes : MessageAnswer::No;
  }
};

// Ui and Os are handed to the Program, so they are declared before P and destroyed after it.
// Os.Program is set before the Program is constructed.
struct Rig {
  ScriptedUi Ui;
  test::FakePlatform Os;
  std::unique_ptr<Program> P;
  std::vector<std::uint8_t> BuiltIn = test::SoundBlackList(test::Ymd(2008, 11, 5), {-5, 100, 0x1A2B3C4D});

  Rig() {
    Os.Program = fuzz::ScratchFolder() / "prog" / "Vostrel";
    P = std::make_unique<Program>(Ui, Os);
    P->BlackList.SetBuiltInImage(BuiltIn);
  }
};

bool SameTable(const BlackListTable& a, const BlackListTable& b) {
  return a.Date == b.Date && a.Length == b.Length && a.Entries == b.Entries && a.Source == b.Source &&
         a.SourcePath == b.SourcePath && a.SourceSummaries == b.SourceSummaries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  fuzz::InputReader in(data, size);
  rig.Ui.Bits = in.Byte();
  const std::span<const std::uint8_t> file = in.Rest();
  const std::filesystem::path path = fuzz::WriteScratchFile("user.lst", file);

  BlackList& list = rig.P->BlackList;
  FUZZ_CHECK(list.LoadBlackLists(), "the built-in list loads");
  // A copy, since after refers to the live table; two references would compare the table with
  // itself. Messages are cleared next, so anything shown while loading is not counted as a
  // question.
  const BlackListTable before = list.Table();
  rig.Ui.Messages.clear();
  list.OpenUserBlackList(path);
  const BlackListTable& after = list.Table();
  const std::vector<Message>& shown = rig.Ui.Messages;
  const auto yes = [&](Question q) { return ((rig.Ui.Bits >> q) & 1) != 0; };

  for (const Message& m : shown) FUZZ_CHECK(IsValidUtf8(m.Text()), "every message is UTF-8");

  // The questions that are due, in order, up to the first No.
  std::vector<Question> expected;
  bool taken = false;
  Date date = CheckBlackListData(file);
  // All but 212 bytes belong to the table, in words of four: 1024 bytes give 203, and so do 1027,
  // as the division drops the rest. The guard stops the unsigned subtraction from wrapping on
  // short files.
  const std::size_t length = file.size() >= 212 ? (file.size() - 212) / 4 : 0;
  if (file.size() < 1024 || file.size() > 2097152) {
    FUZZ_CHECK(shown.size() == 1 && shown[0].Icon == MessageIcon::Error &&
                   shown[0].Lines == std::vector<std::string>({"Предложенный файл", PathText(path),
                                                               "не является файлом черного списка."}),
               "a file of the wrong size is refused with one message");
  } else {
    bool go = true;
    if (date == NoDate) {
      expected.push_back(AskUnsupported);
      go = yes(AskUnsupported);
      // From here on date is what a taken list must carry: the file's own, or UnknownDate once the
      // user agreed to an unsupported file.
      date = UnknownDate;
    }
    if (go) {
      expected.push_back(AskUse);
      go = yes(AskUse);
    }
    if (go) {
      std::vector<std::int32_t> table = ExtractBlackListTable(file);
      if (CheckSortOrder(BlackListEntries(table)) != SortOrder::Ascending) {
        expected.push_back(AskSort);
        go = yes(AskSort);
      }
    }
    taken = go;
    FUZZ_CHECK(shown.size() == expected.size(), "only the questions that are due are asked");
    for (std::size_t i = 0; i < shown.size(); ++i)
      FUZZ_CHECK(Kind(shown[i]) == expected[i], "the questions come in their order");
    for (const Message& m : shown) {
      if (Kind(m) != AskUse) continue;
      FUZZ_CHECK(m.Lines.size() == 7 && m.Lines[4] == "длина списка:\t" + std::to_string(length),
                 "the question names the list's length");
      // Checked in both directions: the placeholder must appear for an unknown date and must not
      // appear for a known one.
      FUZZ_CHECK((m.Lines[3] == "дата списка:\t<неизвестно>") == (date == UnknownDate),
                 "an unsupported list has an unknown date");
    }
  }

  if (!taken) {
    FUZZ_CHECK(SameTable(before, after), "a list not taken changes nothing");
  } else {
    FUZZ_CHECK(
        after.Date == date && after.Source == BlackListSource::SourceUserFile && after.SourcePath == path,
        "a taken list is the user's file with its date");
    FUZZ_CHECK(after.Length == static_cast<std::int32_t>(length) && after.Entries.size() == length,
               "a taken list has (size - 212) / 4 elements");
    std::vector<std::int32_t> words = ExtractBlackListTable(file);
    // Guards the sort below, where begin() + 1 needs at least one element. The first word is the
    // count and stays out of the sort: 4, 5, 3, -1, 2 becomes 4, -1, 2, 3, 5.
    FUZZ_CHECK(!words.empty() && after.Entries[0] == words[0], "the entry count stays first");
    std::sort(words.begin() + 1, words.end());
    FUZZ_CHECK(after.Entries == words, "the values of the file, ascending");
    FUZZ_CHECK(after.SourceSummaries[4] == FormatIsoDate(date, "<неизвестно>") + "/" + std::to_string(length),
               "the user file's summary names its date and length");
    for (int i = 1; i <= 3; ++i)
      FUZZ_CHECK(after.SourceSummaries[i] == before.SourceSummaries[i], "the other summaries stay");
  }

  // The list in use answers lookups as a binary search over its values.
  const auto values = BlackListEntries(after.Entries);
  // Must hold before the probes, because binary_search gives no meaningful answer on an unsorted
  // range.
  FUZZ_CHECK(std::is_sorted(values.begin(), values.end()), "the list in use is ascending");
  auto probe = [&](std::int32_t v) {
    FUZZ_CHECK(list.IsBlackListed(v) == std::binary_search(values.begin(), values.end(), v),
               "a serial is blocked exactly when listed");
  };
  for (std::size_t i = 0; i < values.size() && i < 64; ++i) {
    probe(values[i]);
    // A close neighbour, 101 for 100, usually tests a miss; if it is listed too, the search over
    // the values expects a hit.
    probe(values[i] ^ 1);
  }
  // Probes the count itself, which a lookup that failed to skip element 0 would report as listed.
  probe(after.Entries.empty() ? 0 : after.Entries[0]);

  FUZZ_CHECK(IsValidUtf8(list.AllSourcesText()), "the list of sources is UTF-8");
  for (const std::string& line : list.EnvironmentLines())
    FUZZ_CHECK(IsValidUtf8(line), "the report is UTF-8");
  // A file at the size limit holds 524235 elements, so the export is checked only on shorter
  // lists.
  if (after.Entries.size() < 2048) FUZZ_CHECK(IsValidUtf8(list.BlackListText()), "the text export is UTF-8");
  return 0;
}
