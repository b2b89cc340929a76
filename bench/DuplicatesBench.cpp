// How long the duplicates pass takes over a large list: it runs on one
// thread between the reading and the copying pass, so every millisecond of
// it is a millisecond of the whole run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/Program.h"
#include "support/Fakes.h"

namespace {

using namespace vostrel;

// New paths shaped like a sorted folder's: a few dozen folders of state and
// product, names of product code, date and serial, one in five repeated
// (with the case of one letter changed now and then).
std::vector<std::string> NewPaths(std::size_t count) {
  const std::vector<std::string> states = {"Истекшие", "Зaканчивающиеся", "Рабочие", "Заблокированные"};
  const std::vector<std::string> products = {"Kaspersky Anti-Virus 7",
                                             "Kaspersky Anti-Virus 8",
                                             "Kaspersky Internet Security 7",
                                             "ТRIAL",
                                             "OEM",
                                             "NFR",
                                             "ВETA",
                                             "Kaspersky Anti-Virus for WKS&FS"};
  std::mt19937 random(7);
  std::vector<std::string> paths;
  paths.reserve(count);
  char name[64];
  while (paths.size() < count) {
    if (paths.size() > 10 && random() % 5 == 0) {
      std::string again = paths[random() % paths.size()];
      if (random() % 4 == 0) again[again.size() - 5] = 'a';
      paths.push_back(std::move(again));
      continue;
    }
    std::snprintf(name, sizeof name, "1999-%03u_2008-%02u-%02u_%08X.key", unsigned(random() % 1000),
                  unsigned(random() % 12 + 1), unsigned(random() % 28 + 1), unsigned(random()));
    paths.push_back(states[random() % states.size()] + "/" + products[random() % products.size()] + "/" +
                    name);
  }
  return paths;
}

void BM_ProcessDuplicates(benchmark::State& state) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> paths = NewPaths(count);
  test::TestProgram t;
  clsTXTList_Keyspaths& list = t->Run.KeyPaths;
  for (auto _ : state) {
    state.PauseTiming();
    list.Clear();
    list.Reserve(static_cast<std::int32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
      list.AddCurrentPath("set/" + std::to_string(i) + ".key");
      list.SetNewPath(static_cast<std::int32_t>(i + 1), i % 4 == 3 ? std::string() : paths[i]);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(list.ProcessDuplicates());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_ProcessDuplicates)->Arg(90000)->Unit(benchmark::kMillisecond);

}  // namespace
