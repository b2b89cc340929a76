// How many typical keys ReadKey gets through per second on one core, with
// the files already in the system's cache: the sorting run reads every key
// of a folder this way.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace {

using namespace vostrel;

void BM_ReadKey(benchmark::State& state) {
  const unsigned count = static_cast<unsigned>(state.range(0));
  test::TestProgram t;
  if (!t->Products.LoadProductTables()) {
    state.SkipWithError("product tables");
    return;
  }
  std::vector<std::int32_t> serials;
  for (std::int32_t s = 1000; s < 1000 + 20000; s += 7) serials.push_back(s);
  const std::vector<std::uint8_t> blackList = test::SoundBlackList(test::Ymd(2008, 11, 5), serials);
  t->BlackList.SetBuiltInImage(blackList);
  if (!t->BlackList.LoadBuiltInBlackList()) {
    state.SkipWithError("black list");
    return;
  }
  t->KeyReader.InitKeyReader();

  std::vector<std::filesystem::path> paths;
  std::size_t bytes = 0;
  for (unsigned i = 0; i < count; ++i) {
    paths.push_back(
        test::WriteKey(t.Dir / "keys" / ("key" + std::to_string(i) + ".key"), test::TypicalKey(i)));
    bytes += std::filesystem::file_size(paths.back());
  }
  for (const auto& p : paths) t->KeyReader.ReadKey(p);  // warm the cache

  std::size_t read = 0;
  for (auto _ : state) {
    t->KeyReader.ReadKey(paths[read % paths.size()]);
    benchmark::DoNotOptimize(t->KeyReader.Record().State);
    ++read;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(read));
  state.counters["avg_key_bytes"] = static_cast<double>(bytes) / count;
}
BENCHMARK(BM_ReadKey)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
