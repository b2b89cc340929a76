/*
 * Runs the command line tool from a test, reads its JSON and compares what it leaves on disk. Run
 * adds default options and goes through Exec to a Child; ParseJson and PathOf then turn the output
 * into paths, lone surrogates included. FinishedSort::From records a complete run and clears its
 * folder, and CheckWhatIsLeft holds the remains of an interrupted run against that record.
 */
#include "CliFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "shared/Paths.h"
#include "shared/Text.h"
#include "support/KeyBuilder.h"

namespace vostrel::test {

namespace fs = std::filesystem;
using nlohmann::json;

How InFolder(const fs::path& folder) {
  How how;
  how.WorkingFolder = folder;
  return how;
}

std::string U8(const fs::path& path) { return PathUtf8(path); }

constexpr char32_t kLoneSurrogateBase = 0xF0000;

fs::path PathOf(const json& text) {
  std::u32string points = ToU32(text.get<std::string>());
  // Undoes the shift made in ParseJson: U+F04E0 lies 0x4E0 above the base and becomes 0xD800 +
  // 0x4E0 = 0xDCE0.
  for (char32_t& c : points)
    if (c >= kLoneSurrogateBase && c < kLoneSurrogateBase + 0x800) c = c - kLoneSurrogateBase + 0xD800;
  return PathFromLosslessText(GeneralizedUtf8(points));
}

json ParseJson(const std::string& text) {
  const auto unit = [&](std::size_t at) {
    return at + 6 <= text.size() && text.compare(at, 2, "\\u") == 0
               ? std::stoul(text.substr(at + 2, 4), nullptr, 16)
               : 0ul;
  };
  const auto high = [](unsigned long u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto low = [](unsigned long u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string readable;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') inString = !inString;
    if (!inString || c != '\\') {
      readable += c;
      continue;
    }
    const unsigned long u = unit(i);
    if (high(u) && low(unit(i + 6))) {
      readable += text.substr(i, 12);  // a pair: a character beyond the basic plane
      i += 11;
    } else if (high(u) || low(u)) {
      // Only the six characters of this half are used up, so whatever follows is looked at afresh.
      readable += FromU32(std::u32string(1, static_cast<char32_t>(kLoneSurrogateBase + u - 0xD800)));
      i += 5;
    } else {
      // Both characters go at once, so an escaped quote does not end the string and the second
      // backslash of a pair does not begin an escape.
      readable += text.substr(i, 2);
      ++i;
    }
  }
  return json::parse(readable);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string LastLine(const std::string& out) {
  const std::string text = out.ends_with('\n') ? out.substr(0, out.size() - 1) : out;
  // Without a line break rfind gives npos, and npos + 1 is 0: the whole text.
  return text.substr(text.rfind('\n') + 1);
}

void WriteKeyTree(const fs::path& keys, unsigned count) {
  // Key 250 goes to f2/250.key.
  for (unsigned i = 0; i < count; ++i)
    WriteKey(keys / ("f" + std::to_string(i / 100)) / (std::to_string(i) + ".key"), TypicalKey(i));
}

fs::path SortedFolderIn(const fs::path& keys) {
  // With ec a missing folder ends the loop instead of throwing.
  std::error_code ec;
  for (fs::directory_iterator it(keys, ec), end; !ec && it != end; it.increment(ec))
    if (U8(it->path().filename()).rfind('!', 0) == 0) return it->path();
  return {};
}

std::map<std::string, SourceEntry> SourceState(const fs::path& keys) {
  std::map<std::string, SourceEntry> all;
  for (auto it = fs::recursive_directory_iterator(keys); it != fs::recursive_directory_iterator(); ++it) {
    // Deeper down, a name that begins with '!' is recorded like any other.
    if (it.depth() == 0 && U8(it->path().filename()).rfind('!', 0) == 0) {
      it.disable_recursion_pending();
      continue;
    }
    const bool file = it->is_regular_file();
    all[U8(fs::relative(it->path(), keys))] = {file ? Slurp(it->path()) : std::string(),
                                               file ? it->file_size() : 0, it->symlink_status().permissions(),
                                               it->last_write_time()};
  }
  return all;
}

FinishedSort FinishedSort::From(const json& j, const fs::path& keys) {
  FinishedSort run;
  run.Sorted = PathOf(j["SortedFolder"]);
  for (const json& item : j["Items"]) {
    // NewPath must be relative to the sorted folder: CheckWhatIsLeft looks it up that way, and the
    // walk up ends only at an empty path. a/b/c.key adds a/b and a.
    const fs::path target = PathOf(item["NewPath"]);
    run.Expected[target] = Slurp(keys / PathOf(item["CurrentPath"]));
    for (fs::path f = target.parent_path(); !f.empty(); f = f.parent_path()) run.Folders.insert(f);
  }
  run.ReadMe = Slurp(run.Sorted / "ReadMe.txt");
  fs::remove_all(run.Sorted);
  return run;
}

void FinishedSort::CheckWhatIsLeft(const std::string& moment) const {
  SCOPED_TRACE(moment);
  // A run stopped before it made the folder passes.
  if (!fs::exists(Sorted)) return;
  // The read-me's last line holds the time of day of the run.
  auto withoutTime = [](const std::string& text) {
    // Starts before the final line end and so finds the break ahead of the last line. That line
    // gives way to its length with both breaks, 2 + 5 + 2 = 9 for 12:34, so a cut line still
    // shows.
    const std::size_t last = text.rfind("\r\n", text.size() - 3);
    return last == std::string::npos ? text : text.substr(0, last) + std::to_string(text.size() - last);
  };
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(Sorted)) {
    const fs::path name = fs::relative(e.path(), Sorted);
    if (e.is_directory()) {
      EXPECT_EQ(Folders.count(name), 1u) << U8(name);
    } else if (name == "ReadMe.txt") {
      EXPECT_EQ(withoutTime(Slurp(e.path())), withoutTime(ReadMe));
    } else if (Expected.count(name) == 0) {
      if (KilledWritersMayLeaveTemporaryFiles() && IsTemporaryName(name)) {
        std::cout << "[ note ] " << moment << ": a hidden temporary file left by the kill: " << U8(name)
                  << '\n';
        continue;
      }
      ADD_FAILURE() << "left behind: " << U8(name);
    } else {
      EXPECT_EQ(Slurp(e.path()), Expected.at(name)) << U8(name);
    }
  }
  fs::remove_all(Sorted);
}

CliTest::CliTest() { std::ofstream(emptyIni).close(); }

CliTest::~CliTest() {
  // Under Wine a program's file stays in use for a moment after the program
  // has ended, and the test's folder would be left behind with it.
  std::error_code ec;
  // The folder dir is destroyed only after this body, which tries for about five seconds (100
  // times 50 ms). A file already gone gives no error and ends the loop.
  for (int attempt = 0; !installed_.empty() && attempt < 100; ++attempt) {
    if (fs::remove(installed_, ec) || !ec) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Result CliTest::Exec(const fs::path& program, const std::vector<std::string>& args, const How& how) {
  return Child(program, args, how).Finish();
}

std::vector<std::string> CliTest::WithDefaults(const std::vector<std::string>& args) const {
  // Only the exact word counts, so an option and its value must be separate arguments.
  auto given = [&](const char* option) { return std::find(args.begin(), args.end(), option) != args.end(); };
  std::vector<std::string> all;
  if (!given("--today")) all.insert(all.end(), {"--today", "2008-11-20"});
  if (!given("--ini")) all.insert(all.end(), {"--ini", U8(emptyIni)});
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

Result CliTest::Run(const std::vector<std::string>& args, const How& how) {
  return Exec(CliProgram(), WithDefaults(args), how);
}

fs::path CliTest::InstalledCopy() {
  const fs::path program = CliProgram();
  fs::path copy = dir / "bin" / program.filename();
  fs::create_directories(copy.parent_path());
  std::error_code ec;
  // A hard link cannot cross file systems, hence the copy. Call this once per test: with the file
  // already there the link fails and copy_file throws.
  fs::create_hard_link(program, copy, ec);
  if (ec) fs::copy_file(program, copy);
  installed_ = copy;
  return copy;
}

}  // namespace vostrel::test
