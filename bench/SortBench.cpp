// vostrel-sort-bench: times `vostrel-cli sort` against `cp -r` of the same
// tree (the floor: every file read once and written once), on a generated
// deterministic corpus, from a warm cache.
//
//   vostrel-sort-bench --cli PATH [--files 100000] [--runs 3] [--work DIR]
//
// Prints the medians, their ratio, the run's peak memory and how soon the
// scan's first progress line appeared.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corpus.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Timing {
  double Seconds = 0;
  long PeakKb = 0;
  double FirstOutputMs = -1;  // first byte on stderr, -1 when none
  int Status = -1;
};

// Runs argv, its stderr read through a pipe to see when progress starts.
Timing RunTimed(const std::vector<std::string>& args) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], STDERR_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    close(pipeFd[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFd[1]);
  Timing t;
  char buf[4096];
  for (;;) {
    ssize_t n = read(pipeFd[0], buf, sizeof buf);
    if (n <= 0) break;
    if (t.FirstOutputMs < 0)
      t.FirstOutputMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  t.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  t.PeakKb = usage.ru_maxrss;
  t.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void RemoveSortedFolders(const fs::path& corpus) {
  for (const fs::directory_entry& e : fs::directory_iterator(corpus))
    if (e.path().filename().string().rfind("!", 0) == 0) fs::remove_all(e.path());
}

}  // namespace

int main(int argc, char** argv) {
  std::string cli;
  unsigned files = 100000;
  int runs = 3;
  fs::path work = fs::temp_directory_path() / "vostrel-sort-bench";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--cli")
      cli = argv[i + 1];
    else if (opt == "--files")
      files = static_cast<unsigned>(std::stoul(argv[i + 1]));
    else if (opt == "--runs")
      runs = std::stoi(argv[i + 1]);
    else if (opt == "--work")
      work = argv[i + 1];
  }
  if (cli.empty()) {
    std::fprintf(stderr, "usage: vostrel-sort-bench --cli PATH [--files N] [--runs R] [--work DIR]\n");
    return 1;
  }

  // The mark lies beside the corpus: inside, cp -r and the scan would see it.
  const fs::path corpus = work / ("corpus-2-" + std::to_string(files));
  const fs::path done = work / ("corpus-2-" + std::to_string(files) + ".done");
  if (!fs::exists(done)) {
    fs::remove_all(corpus);
    std::printf("Generating %u files in %s ...\n", files, corpus.c_str());
    std::fflush(stdout);
    vostrel::test::WriteCorpus(files, corpus);
    std::FILE* mark = std::fopen(done.c_str(), "w");
    if (mark) std::fclose(mark);
  }
  RemoveSortedFolders(corpus);
  const fs::path copy = work / "cp-copy";
  fs::remove_all(copy);

  // Warm the cache with one untimed pass of each.
  RunTimed({"cp", "-r", corpus.string(), copy.string()});
  fs::remove_all(copy);
  RunTimed({cli, "--today", "2008-11-20", "sort", corpus.string()});
  RemoveSortedFolders(corpus);

  std::vector<double> cpTimes, sortTimes, firstProgress;
  long peakKb = 0;
  for (int r = 0; r < runs; ++r) {
    Timing c = RunTimed({"cp", "-r", corpus.string(), copy.string()});
    fs::remove_all(copy);
    Timing s = RunTimed({cli, "--today", "2008-11-20", "--progress", "sort", corpus.string()});
    RemoveSortedFolders(corpus);
    if (c.Status != 0 || s.Status != 0) {
      std::fprintf(stderr, "a timed command failed (cp %d, sort %d)\n", c.Status, s.Status);
      return 1;
    }
    cpTimes.push_back(c.Seconds);
    sortTimes.push_back(s.Seconds);
    firstProgress.push_back(s.FirstOutputMs);
    peakKb = std::max(peakKb, s.PeakKb);
    std::printf("run %d: cp -r %.2f s, sort %.2f s, peak %.1f MB, first progress after %.0f ms\n", r + 1,
                c.Seconds, s.Seconds, s.PeakKb / 1024.0, s.FirstOutputMs);
    std::fflush(stdout);
  }
  const double cpMedian = Median(cpTimes), sortMedian = Median(sortTimes);
  std::printf("\n%u files, %d runs, warm cache\n", files, runs);
  std::printf("cp -r median:         %.2f s\n", cpMedian);
  std::printf("vostrel sort median:  %.2f s\n", sortMedian);
  std::printf("ratio sort / cp -r:   %.2f (target at most 1.5)\n",
              cpMedian > 0 ? sortMedian / cpMedian : 0.0);
  std::printf("peak memory of sort:  %.1f MB (target under 100 MB)\n", peakKb / 1024.0);
  std::printf("first progress (median, from process start): %.0f ms\n", Median(firstProgress));
  return 0;
}
