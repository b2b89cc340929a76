// vostrel-sort-bench: the whole sorting run of `vostrel-cli sort` against
// `cp -r` of the same tree (the floor: every file read once and written
// once), on generated deterministic corpora, from a warm cache.
//
//   vostrel-sort-bench --cli PATH [--files N]... [--runs R] [--work DIR]
//                      [--progress-bench PATH] [--reference-cli PATH]
//                      [--today YYYY-MM-DD] [--long-names N]
//
// For each size: the medians of R interleaved runs of cp -r and the sort
// (and, for reference, fdupes -r and jdupes -r), their ratio, the sort's
// exit status and peak memory; with --progress-bench the gaps between
// progress reports of each pass; with --reference-cli whether the sorted
// tree equals the one the reference binary writes. Ends with one table.
//
// Then the hostile case for memory: N keys (default 4000, 0 leaves it out)
// whose product names fill the key file, sorted in the alternative naming
// mode (which lists every distinct product name) R times and once in the
// normal mode; the peak memory of each, and with --reference-cli whether
// the alternative mode's tree equals the reference binary's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Corpus.h"
#include "shared/FileIo.h"
#include "shared/Text.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Bump when the corpus generator changes, so old corpora are written anew.
constexpr const char* kCorpusVersion = "corpus-2";
constexpr const char* kLongNamesVersion = "long-names-1";

struct Options {
  std::string Cli, ReferenceCli, ProgressBench;
  std::string Today = "2008-11-20";
  std::vector<unsigned> Sizes;
  unsigned LongNames = 4000;
  int Runs = 3;
  fs::path Work = fs::temp_directory_path() / "vostrel-sort-bench";
};

struct Child {
  double Seconds = 0;
  long PeakKb = 0;
  int Exit = -1;   // exit status when it exited
  int Signal = 0;  // the signal that ended it, else 0
  bool Missing() const { return Exit == 127; }
  std::string StatusText() const {
    return Signal ? "signal " + std::to_string(Signal) : std::to_string(Exit);
  }
};

// Runs args with stdout and stderr sent to files (or /dev/null); the
// memory figure is the child's own high-water mark.
Child Run(const std::vector<std::string>& args, const fs::path& out = "/dev/null",
          const fs::path& err = "/dev/null") {
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Child c;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return c;
  c.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  c.PeakKb = usage.ru_maxrss;
  if (WIFEXITED(status)) c.Exit = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) c.Signal = WTERMSIG(status);
  return c;
}

// The file's bytes as text; empty when it cannot be read.
std::string ReadAll(const fs::path& file) {
  const std::optional<vostrel::Bytes> bytes = vostrel::ReadWholeFile(file);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The first message line the CLI wrote to stderr once the sort had begun,
// without progress lines (each drawn after "\r\033[K" and overwritten by the
// next). What comes before the first progress line is the start-up: the
// offer of the black list named on the command line.
std::string FirstMessage(const fs::path& err) {
  std::string text = ReadAll(err);
  if (const std::size_t begun = text.find("\033[K"); begun != std::string::npos) text.erase(0, begun);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t clear = line.rfind("\033[K");
    if (clear != std::string::npos) line.erase(0, clear + 3);
    if (!line.empty()) return line;
  }
  return {};
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Thousands(long n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The sorted folders the program writes into the folder it sorts.
std::vector<fs::path> SortedFolders(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().filename().native().starts_with("!")) found.push_back(e.path());
  return found;
}

void RemoveSortedFolders(const fs::path& folder) {
  for (const fs::path& p : SortedFolders(folder)) fs::remove_all(p);
}

// The one-minute load average: how many processes ran or waited to run.
double LoadAverage() {
  double load = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

// Figures count only from a quiet machine: a one-thread cp -r slows more
// under load than the sort's two threads do, which flatters the ratio.
constexpr double kQuietLoad = 1.0;

// Leaves no dirty pages of the last command for the next one to write back,
// and gives the load average time to fall below kQuietLoad again after the
// benchmark's own commands (at most half a minute); answers it.
double Settle() {
  sync();
  double load = LoadAverage();
  for (int wait = 0; wait < 30 && load >= kQuietLoad; ++wait) {
    sleep(1);
    load = LoadAverage();
  }
  return load;
}

// ---- the corpus -----------------------------------------------------------

struct Corpus {
  fs::path Folder, BlackList;
  vostrel::test::CorpusCounts Counts;
};

Corpus EnsureCorpus(const fs::path& work, unsigned files) {
  Corpus c;
  const std::string name = "corpus-" + std::to_string(files);
  c.Folder = work / name;
  c.BlackList = work / (name + ".lst");
  const fs::path mark = work / (name + ".done");
  std::istringstream saved(ReadAll(mark));
  std::string version;
  saved >> version >> c.Counts.Files >> c.Counts.KeyNames >> c.Counts.Others;
  if (version == kCorpusVersion && fs::is_directory(c.Folder)) return c;

  fs::remove_all(c.Folder);
  std::printf("Generating %s files in %s ...\n", Thousands(files).c_str(), c.Folder.c_str());
  std::fflush(stdout);
  c.Counts = vostrel::test::WriteCorpus(files, c.Folder);
  vostrel::test::WriteCorpusBlackList(files, c.BlackList);
  std::ofstream(mark) << kCorpusVersion << ' ' << c.Counts.Files << ' ' << c.Counts.KeyNames << ' '
                      << c.Counts.Others << '\n';
  return c;
}

// count keys with product names of about 30 KB, each its own (Corpus.h); no
// black list of its own: the built-in one serves.
Corpus EnsureLongNameCorpus(const fs::path& work, unsigned count) {
  Corpus c;
  const std::string name = "long-names-" + std::to_string(count);
  c.Folder = work / name;
  c.Counts = {count, count, 0};
  const fs::path mark = work / (name + ".done");
  std::string version;
  std::istringstream(ReadAll(mark)) >> version;
  if (version == kLongNamesVersion && fs::is_directory(c.Folder)) return c;

  fs::remove_all(c.Folder);
  std::printf("Generating %s keys with long product names in %s ...\n", Thousands(count).c_str(),
              c.Folder.c_str());
  std::fflush(stdout);
  vostrel::test::WriteLongNameCorpus(count, c.Folder);
  std::ofstream(mark) << kLongNamesVersion << '\n';
  return c;
}

// ---- comparing two sorted trees -------------------------------------------

// Every entry below root by its relative path (bytes), true for folders.
std::map<std::string, bool> ListTree(const fs::path& root) {
  std::map<std::string, bool> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    entries[e.path().lexically_relative(root).native()] = e.is_directory();
  return entries;
}

// The read-me at the top of a sorted folder carries the moment of the run;
// nothing else may differ.
std::string WithoutRunMoment(const std::string& relative, std::string data) {
  const fs::path path(relative);
  if (path.filename() != "ReadMe.txt" || !path.parent_path().parent_path().empty()) return data;
  static const std::string moment = vostrel::Utf8ToCp1251("Дата обработки:");
  for (std::size_t at = data.find(moment); at != std::string::npos; at = data.find(moment, at)) {
    if (at != 0 && data[at - 1] != '\n') {
      at += moment.size();
      continue;
    }
    std::size_t end = data.find('\n', at);
    data.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  return data;
}

// Answers every difference, by name first, then by content.
std::vector<std::string> CompareTrees(const fs::path& ours, const fs::path& reference) {
  const std::map<std::string, bool> a = ListTree(ours), b = ListTree(reference);
  std::vector<std::string> differences;
  // A folder found on one side only is named once, not with all it holds.
  auto onlyIn = [&](auto& it, const std::map<std::string, bool>& side, const char* which) {
    const std::string folder = it->first + static_cast<char>(fs::path::preferred_separator);
    differences.push_back(std::string("only in ") + which + ": " + it->first +
                          (it->second ? " (folder)" : ""));
    for (++it; it != side.end() && it->first.starts_with(folder);) ++it;
  };
  auto i = a.begin();
  auto j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (j == b.end() || (i != a.end() && i->first < j->first)) {
      onlyIn(i, a, "ours");
    } else if (i == a.end() || j->first < i->first) {
      onlyIn(j, b, "the reference's");
    } else {
      if (i->second != j->second) {
        differences.push_back("a folder in one, a file in the other: " + i->first);
      } else if (!i->second) {
        const std::string x = WithoutRunMoment(i->first, ReadAll(ours / i->first));
        const std::string y = WithoutRunMoment(j->first, ReadAll(reference / j->first));
        if (x != y) {
          const std::size_t at = std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first - x.begin();
          differences.push_back("content differs: " + i->first + " (" +
                                Thousands(static_cast<long>(x.size())) + " / " +
                                Thousands(static_cast<long>(y.size())) + " bytes, first at byte " +
                                Thousands(static_cast<long>(at)) + ")");
        }
      }
      ++i;
      ++j;
    }
  }
  return differences;
}

// ---- one size ---------------------------------------------------------------

struct PassGaps {
  std::string Name;
  int Reports = 0;
  double Largest = -1, ToFirst = -1, AfterLast = -1, Length = -1;
};

struct SizeResult {
  Corpus Data;
  std::vector<double> Cp, Sort, Fdupes, Jdupes;
  double MaxLoad = 0;  // the highest load average met before a timed command
  long SortPeakKb = 0;
  std::vector<std::string> SortStatuses;  // each distinct status once
  std::vector<std::string> Notes;         // printed below the table
  bool FdupesMissing = false, JdupesMissing = false;
  std::vector<PassGaps> Gaps;
  long KeysListed = -1, UniqueKeys = -1;
  bool LimitReached = false;
  std::string Reference;  // the table's cell; empty without a reference
  std::vector<std::string> Differences;
};

// Progress is drawn as a user would see it; it also tells the start-up's
// messages from the run's (FirstMessage).
std::vector<std::string> SortArgs(const Options& o, const std::string& cli, const Corpus& c,
                                  const fs::path& folder) {
  return {cli,          "--today", o.Today,        "--blacklist", c.BlackList.string(),
          "--progress", "sort",    folder.string()};
}

void NoteStatus(SizeResult& r, const std::string& who, const Child& c, const fs::path& err) {
  const std::string status = c.StatusText();
  if (who == "sort" &&
      std::find(r.SortStatuses.begin(), r.SortStatuses.end(), status) == r.SortStatuses.end())
    r.SortStatuses.push_back(status);
  if (c.Exit == 0 || c.Missing()) return;
  std::string note = who + " exited with " + status;
  const std::string message = FirstMessage(err);
  if (!message.empty()) note += ": " + message;
  if (std::find(r.Notes.begin(), r.Notes.end(), note) == r.Notes.end()) r.Notes.push_back(note);
}

void TimeRuns(const Options& o, SizeResult& r) {
  const Corpus& c = r.Data;
  const fs::path copy = o.Work / "cp-copy", err = o.Work / "stderr.txt";
  fs::remove_all(copy);
  RemoveSortedFolders(c.Folder);
  const std::vector<std::string> cp = {"cp", "-r", c.Folder.string(), copy.string()};
  const std::vector<std::string> sort = SortArgs(o, o.Cli, c, c.Folder);

  // One untimed pass of each first, so every timed one finds the cache warm.
  Run(cp);
  fs::remove_all(copy);
  Run(sort);
  RemoveSortedFolders(c.Folder);

  for (int run = 0; run < o.Runs; ++run) {
    Child cpRun, sortRun;
    double cpLoad = 0, sortLoad = 0;
    // Interleaved, and each one first in every other round.
    for (int step = 0; step < 2; ++step) {
      const double load = Settle();
      r.MaxLoad = std::max(r.MaxLoad, load);
      ((run + step) % 2 == 0 ? cpLoad : sortLoad) = load;
      if ((run + step) % 2 == 0) {
        cpRun = Run(cp, "/dev/null", err);
        NoteStatus(r, "cp -r", cpRun, err);
        fs::remove_all(copy);
      } else {
        sortRun = Run(sort, "/dev/null", err);
        NoteStatus(r, "sort", sortRun, err);
        RemoveSortedFolders(c.Folder);
      }
    }
    r.Cp.push_back(cpRun.Seconds);
    r.Sort.push_back(sortRun.Seconds);
    r.SortPeakKb = std::max(r.SortPeakKb, sortRun.PeakKb);
    std::string line = "  run " + std::to_string(run + 1) + ": cp -r " + Format("%.2f s", cpRun.Seconds) +
                       Format(" (load %.2f)", cpLoad) + ", sort " + Format("%.2f s", sortRun.Seconds) +
                       Format(" (load %.2f, ", sortLoad) + "exit " + sortRun.StatusText() + ", " +
                       Format("%.1f MB", sortRun.PeakKb / 1024.0) + "), ratio " +
                       Format("%.2f", cpRun.Seconds > 0 ? sortRun.Seconds / cpRun.Seconds : 0.0);
    for (auto [tool, times, missing] : {std::tuple{"fdupes", &r.Fdupes, &r.FdupesMissing},
                                        std::tuple{"jdupes", &r.Jdupes, &r.JdupesMissing}}) {
      if (*missing) continue;
      const double load = Settle();
      const Child t = Run({tool, "-r", c.Folder.string()}, "/dev/null", err);
      *missing = t.Missing();
      if (*missing) continue;
      NoteStatus(r, std::string(tool) + " -r", t, err);
      times->push_back(t.Seconds);
      line += std::string(", ") + tool + Format(" %.2f s", t.Seconds) + Format(" (load %.2f)", load);
    }
    std::printf("%s\n", line.c_str());
  }
  fs::remove_all(copy);
}

void MeasureProgress(const Options& o, SizeResult& r) {
  const fs::path out = o.Work / "progress.txt", err = o.Work / "stderr.txt";
  RemoveSortedFolders(r.Data.Folder);
  const Child c = Run(
      {o.ProgressBench, "--today", o.Today, "--blacklist", r.Data.BlackList.string(), r.Data.Folder.string()},
      out, err);
  RemoveSortedFolders(r.Data.Folder);
  NoteStatus(r, "progress bench", c, err);
  std::istringstream lines(ReadAll(out));
  for (std::string line; std::getline(lines, line);) {
    char name[32];
    PassGaps g;
    int limit = 0;
    if (line.starts_with("#")) {
      if (line.starts_with("# message: ")) r.Notes.push_back("in-process run said: " + line.substr(11));
    } else if (std::sscanf(line.c_str(), "counts files %*d keys %ld unique %ld limit %d", &r.KeysListed,
                           &r.UniqueKeys, &limit) == 3) {
      r.LimitReached = limit != 0;
    } else if (std::sscanf(line.c_str(), "%31s %d %lf %lf %lf %lf", name, &g.Reports, &g.Largest, &g.ToFirst,
                           &g.AfterLast, &g.Length) == 6) {
      g.Name = name;
      r.Gaps.push_back(g);
    }
  }
}

// The command line of one sort of folder by cli.
using SortCommand = std::function<std::vector<std::string>(const std::string& cli, const fs::path& folder)>;

void CompareWithReference(const Options& o, SizeResult& r, const SortCommand& command) {
  const fs::path base = o.Work / "compare", tree = base / "tree", err = o.Work / "stderr.txt";
  fs::remove_all(base);
  fs::create_directories(base);
  Run({"cp", "-r", r.Data.Folder.string(), tree.string()});
  RemoveSortedFolders(tree);
  // Both sort the same copy in turn; each result is moved aside first, so
  // that both write the same folder name into the same tree.
  for (auto [cli, side, who] : {std::tuple{o.Cli, base / "ours", "sort (compare)"},
                                std::tuple{o.ReferenceCli, base / "reference", "reference sort"}}) {
    const Child c = Run(command(cli, tree), "/dev/null", err);
    NoteStatus(r, who, c, err);
    fs::create_directories(side);
    for (const fs::path& sorted : SortedFolders(tree)) fs::rename(sorted, side / sorted.filename());
  }
  r.Differences = CompareTrees(base / "ours", base / "reference");
  r.Reference =
      r.Differences.empty() ? "identical" : Thousands(static_cast<long>(r.Differences.size())) + " differ";
  if (ListTree(base / "ours").empty()) r.Reference += " (empty)";
  fs::remove_all(base);
}

// ---- keys with long product names ----------------------------------------------

struct LongNameResult {
  SizeResult Alt;  // the alternative naming mode: its peak, statuses, notes, reference
  long NormalPeakKb = 0;
};

std::vector<std::string> LongNameArgs(const Options& o, const std::string& cli, const fs::path& folder,
                                      bool altNames) {
  std::vector<std::string> args = {cli, "--today", o.Today};
  if (altNames) args.push_back("--alt-names");
  args.push_back("sort");
  args.push_back(folder.string());
  return args;
}

void MeasureLongNames(const Options& o, LongNameResult& r) {
  const fs::path& folder = r.Alt.Data.Folder;
  const fs::path err = o.Work / "stderr.txt";
  RemoveSortedFolders(folder);
  for (int run = 0; run < o.Runs; ++run) {
    Settle();
    const Child c = Run(LongNameArgs(o, o.Cli, folder, true), "/dev/null", err);
    NoteStatus(r.Alt, "sort", c, err);
    RemoveSortedFolders(folder);
    r.Alt.SortPeakKb = std::max(r.Alt.SortPeakKb, c.PeakKb);
    std::printf("  run %d: sort --alt-names %s (exit %s, %s)\n", run + 1, Format("%.2f s", c.Seconds).c_str(),
                c.StatusText().c_str(), Format("%.1f MB", c.PeakKb / 1024.0).c_str());
  }
  Settle();
  const Child normal = Run(LongNameArgs(o, o.Cli, folder, false), "/dev/null", err);
  NoteStatus(r.Alt, "sort (normal naming)", normal, err);
  RemoveSortedFolders(folder);
  r.NormalPeakKb = normal.PeakKb;
  std::printf("  sort, normal naming: %s (exit %s, %s)\n", Format("%.2f s", normal.Seconds).c_str(),
              normal.StatusText().c_str(), Format("%.1f MB", normal.PeakKb / 1024.0).c_str());
}

void PrintLongNames(const Options& o, const LongNameResult& r) {
  auto row = [](std::string label, const std::string& cell) {
    label.resize(40, ' ');
    std::printf("%s%s\n", label.c_str(), cell.c_str());
  };
  std::printf("\nKeys with product names of about 30 KB, each its own, --today %s\n", o.Today.c_str());
  row("", Thousands(r.Alt.Data.Counts.KeyNames) + " keys");
  row("  sort --alt-names, peak of " + std::to_string(o.Runs) + " runs",
      Format("%.1f MB", r.Alt.SortPeakKb / 1024.0) + (r.Alt.SortPeakKb < 100 * 1024 ? " ok" : " MISSED") +
          " (target < 100)");
  row("  sort, normal naming (for reference)", Format("%.1f MB", r.NormalPeakKb / 1024.0));
  std::string statuses;
  for (const std::string& s : r.Alt.SortStatuses) statuses += (statuses.empty() ? "" : ", ") + s;
  row("  sort --alt-names exit status", statuses);
  row("  --alt-names tree against reference",
      r.Alt.Reference.empty() ? "no --reference-cli" : r.Alt.Reference);
  for (const std::string& note : r.Alt.Notes) std::printf("long names: %s\n", note.c_str());
  const std::size_t shown = std::min<std::size_t>(r.Alt.Differences.size(), 10);
  for (std::size_t i = 0; i < shown; ++i) std::printf("long names: %s\n", r.Alt.Differences[i].c_str());
  if (r.Alt.Differences.size() > shown)
    std::printf("long names: ... and %zu more differences\n", r.Alt.Differences.size() - shown);
}

// ---- the table ---------------------------------------------------------------

void PrintTable(const Options& o, const std::vector<SizeResult>& results) {
  constexpr std::size_t labelWidth = 36, cellWidth = 22;
  auto row = [&](const std::string& label, auto cell) {
    std::string line = label;
    // The labels are ASCII; cells may hold Cyrillic, so pad by characters.
    line.resize(labelWidth, ' ');
    for (const SizeResult& r : results) {
      std::string text = cell(r);
      std::size_t chars = 0;
      for (unsigned char ch : text) chars += (ch & 0xC0) != 0x80;
      line += text + std::string(chars < cellWidth ? cellWidth - chars : 1, ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  };
  auto seconds = [](const std::vector<double>& v, bool missing) {
    return missing     ? std::string("not installed")
           : v.empty() ? std::string("-")
                       : Format("%.2f s", Median(v));
  };
  auto ratio = [](const SizeResult& r) { return Median(r.Cp) > 0 ? Median(r.Sort) / Median(r.Cp) : 0.0; };

  std::printf("\nSorting run, warm cache, medians of %d rounds (cp -r and sort interleaved), --today %s\n",
              o.Runs, o.Today.c_str());
  row("", [](const SizeResult& r) { return Thousands(r.Data.Counts.Files) + " files"; });
  row("  *.key / other files", [](const SizeResult& r) {
    return Thousands(r.Data.Counts.KeyNames) + " / " + Thousands(r.Data.Counts.Others);
  });
  row("  cp -r", [&](const SizeResult& r) { return seconds(r.Cp, false); });
  row("  vostrel-cli sort", [&](const SizeResult& r) { return seconds(r.Sort, false); });
  // A target is met only where the machine was quiet for every timed run.
  auto verdict = [](const SizeResult& r, bool met) {
    if (r.MaxLoad >= kQuietLoad) return Format(" (load %.2f: not counted)", r.MaxLoad);
    return std::string(met ? " ok" : " MISSED");
  };
  row("  highest load average before a run", [](const SizeResult& r) { return Format("%.2f", r.MaxLoad); });
  row("  ratio sort / cp (target <= 1.0)",
      [&](const SizeResult& r) { return Format("%.2f", ratio(r)) + verdict(r, ratio(r) <= 1.0); });
  row("  sort faster than fdupes -r", [&](const SizeResult& r) {
    if (r.FdupesMissing || r.Fdupes.empty()) return std::string("-");
    const double against = Median(r.Sort) / Median(r.Fdupes);
    return Format("%.2f of it", against) + verdict(r, against < 1.0);
  });
  row("  sort exit status", [](const SizeResult& r) {
    std::string all;
    for (const std::string& s : r.SortStatuses) all += (all.empty() ? "" : ", ") + s;
    return all;
  });
  row("  sort peak memory (target < 100)", [](const SizeResult& r) {
    return Format("%.1f MB", r.SortPeakKb / 1024.0) + (r.SortPeakKb < 100 * 1024 ? " ok" : " MISSED");
  });
  row("  fdupes -r (for reference)", [&](const SizeResult& r) { return seconds(r.Fdupes, r.FdupesMissing); });
  row("  jdupes -r (for reference)", [&](const SizeResult& r) { return seconds(r.Jdupes, r.JdupesMissing); });
  if (!o.ProgressBench.empty()) {
    row("  keys listed / unique, limit", [](const SizeResult& r) {
      return r.KeysListed < 0 ? std::string("-")
                              : Thousands(r.KeysListed) + " / " + Thousands(r.UniqueKeys) +
                                    (r.LimitReached ? ", REACHED" : ", no");
    });
    std::printf("  progress gaps in ms: largest between reports / entry to first / last to next state\n");
    for (const char* pass : {"scan", "reading", "duplicates", "copying"}) {
      row(std::string("    ") + pass, [&](const SizeResult& r) {
        for (const PassGaps& g : r.Gaps) {
          if (g.Name != pass) continue;
          if (g.Length < 0) return std::string("not entered");
          if (g.Reports == 0) return "no report in " + Format("%.0f", g.Length);
          return (g.Reports < 2 ? std::string("-") : Format("%.0f", g.Largest)) + " / " +
                 Format("%.0f", g.ToFirst) + " / " + Format("%.0f", g.AfterLast);
        }
        return std::string("-");
      });
    }
  }
  row("  sorted tree against reference", [](const SizeResult& r) {
    return r.Reference.empty() ? std::string("no --reference-cli") : r.Reference;
  });

  for (const SizeResult& r : results) {
    const std::string size = Thousands(r.Data.Counts.Files) + " files: ";
    for (const std::string& note : r.Notes) std::printf("%s%s\n", size.c_str(), note.c_str());
    const std::size_t shown = std::min<std::size_t>(r.Differences.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) std::printf("%s%s\n", size.c_str(), r.Differences[i].c_str());
    if (r.Differences.size() > shown)
      std::printf("%s... and %zu more differences\n", size.c_str(), r.Differences.size() - shown);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i], value = argv[i + 1];
    if (opt == "--cli")
      o.Cli = value;
    else if (opt == "--reference-cli")
      o.ReferenceCli = value;
    else if (opt == "--progress-bench")
      o.ProgressBench = value;
    else if (opt == "--files")
      o.Sizes.push_back(static_cast<unsigned>(std::stoul(value)));
    else if (opt == "--runs")
      o.Runs = std::max(1, std::stoi(value));
    else if (opt == "--work")
      o.Work = value;
    else if (opt == "--today")
      o.Today = value;
    else if (opt == "--long-names")
      o.LongNames = static_cast<unsigned>(std::stoul(value));
  }
  if (o.Cli.empty()) {
    std::fprintf(stderr,
                 "usage: vostrel-sort-bench --cli PATH [--files N]... [--runs R] [--work DIR]\n"
                 "       [--progress-bench PATH] [--reference-cli PATH] [--today YYYY-MM-DD]\n"
                 "       [--long-names N]\n");
    return 1;
  }
  if (o.Sizes.empty()) o.Sizes = {20000, 90000, 100000};
  o.Work = fs::absolute(o.Work);
  fs::create_directories(o.Work);

  std::vector<SizeResult> results;
  for (unsigned files : o.Sizes) {
    SizeResult r;
    r.Data = EnsureCorpus(o.Work, files);
    std::printf("%s files (%s *.key), %d runs:\n", Thousands(r.Data.Counts.Files).c_str(),
                Thousands(r.Data.Counts.KeyNames).c_str(), o.Runs);
    TimeRuns(o, r);
    if (!o.ProgressBench.empty()) MeasureProgress(o, r);
    if (!o.ReferenceCli.empty())
      CompareWithReference(o, r, [&](const std::string& cli, const fs::path& folder) {
        return SortArgs(o, cli, r.Data, folder);
      });
    results.push_back(std::move(r));
  }
  PrintTable(o, results);

  if (o.LongNames > 0) {
    LongNameResult r;
    r.Alt.Data = EnsureLongNameCorpus(o.Work, o.LongNames);
    std::printf("\n%s keys with long product names, %d runs:\n", Thousands(o.LongNames).c_str(), o.Runs);
    MeasureLongNames(o, r);
    if (!o.ReferenceCli.empty())
      CompareWithReference(o, r.Alt, [&](const std::string& cli, const fs::path& folder) {
        return LongNameArgs(o, cli, folder, true);
      });
    PrintLongNames(o, r);
  }
  return 0;
}
