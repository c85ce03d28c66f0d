// The history's costs where a user meets them: recording one default bench (five editions, one warm-up
// and ten runs each) into an SQLite history that holds a thousand such benches, as every commit's CI job
// would, and reading the whole thousand back, as a look at their trends does; and the whole of a look at
// their trends, `vantrel history` without its start.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "suite/history/history.h"
#include "suite/history/history_text.h"
#include "suite/history/history_trends.h"
#include "suite/history/trend_page.h"

namespace {

constexpr int kRecorded = 1000;

suite::BenchResult defaultBench() {
  suite::BenchResult result;
  for (const auto* name : {"ostra-oop", "ostra-plain", "merrow-oop", "merrow-plain", "kestle-oop"}) {
    result.settings.rows.push_back(suite::benchRow({name, "family", "design", suite::ReportFormat::Plain}));
  }
  result.settings.runs = 10;
  result.settings.warmup = 1;
  for (std::size_t round = 0; round <= result.settings.runs; ++round) {
    for (std::size_t row = 0; row < result.settings.rows.size(); ++row) {
      suite::RunRecord run;
      run.row = row;
      run.round = round == 0 ? 0 : round - 1;
      run.warmup = round == 0;
      run.exitCode = 0;
      run.startSeconds = 1.7 * static_cast<double>(round * 5 + row);
      run.phases = {1210 + round, 640 + row, 70 + round, 500 + row};
      run.wallSeconds = 1.234567 + 0.001 * static_cast<double>(round);
      run.cpuSeconds = 1.2;
      run.userSeconds = 1.0;
      run.systemSeconds = 0.2;
      run.peakResidentKiB = 80000 + static_cast<long>(row);
      result.runs.push_back(run);
    }
  }
  result.rounds = result.settings.runs;
  return result;
}

suite::MachineContext machine() {
  suite::MachineContext context = suite::machineContext();
  context.date = "2026-03-29T02:30:00+02:00";
  return context;
}

// Two histories of a thousand benches in a temporary folder, made once: one to record into, one to read.
class Histories {
 public:
  Histories() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-history-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder");
    }
    folder_ = pattern;
    forRecording_.file = folder_ / "record.sqlite";
    forReading_.file = folder_ / "read.sqlite";
    {
      auto history = suite::openHistory(forRecording_, suite::HistoryAccess::Record);
      // Filled without waiting for the disk; what is measured waits as every record does.
      history.store().execute("PRAGMA synchronous = OFF");
      const auto bench = defaultBench();
      const auto context = machine();
      for (int i = 0; i < kRecorded; ++i) {
        history.record(bench, context, "commit " + std::to_string(i));
      }
    }
    std::filesystem::copy_file(forRecording_.file, forReading_.file);
    // A thousand benches as a machine gives them: each bench's level moved by about 1 %, each run by
    // about 1 % about it, and every time 20 % slower from the 600th bench on.
    forTrends_.file = folder_ / "trends.sqlite";
    auto history = suite::openHistory(forTrends_, suite::HistoryAccess::Record);
    history.store().execute("PRAGMA synchronous = OFF");
    std::mt19937_64 random(20260329);
    std::normal_distribution<double> spread(0, 0.01);
    const auto context = machine();
    for (int i = 0; i < kRecorded; ++i) {
      auto bench = defaultBench();
      const double level = std::exp(spread(random)) * (i >= 600 ? 1.2 : 1.0);
      for (auto& run : bench.runs) {
        const auto scaled = [&](std::uint64_t ms) {
          return static_cast<std::uint64_t>(
              std::llround(static_cast<double>(ms) * level * std::exp(spread(random))));
        };
        run.phases = {scaled(run.phases.total), scaled(run.phases.construction),
                      scaled(run.phases.destruction), scaled(run.phases.find)};
        run.wallSeconds *= level;
      }
      history.record(bench, context, "commit " + std::to_string(i));
    }
  }
  ~Histories() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Histories(const Histories&) = delete;
  Histories& operator=(const Histories&) = delete;

  const suite::HistoryLocation& forRecording() const { return forRecording_; }
  const suite::HistoryLocation& forReading() const { return forReading_; }
  const suite::HistoryLocation& forTrends() const { return forTrends_; }

 private:
  std::filesystem::path folder_;
  suite::HistoryLocation forRecording_;
  suite::HistoryLocation forReading_;
  suite::HistoryLocation forTrends_;
};

const Histories& histories() {
  static const Histories made;
  return made;
}

void BM_RecordIntoAThousand(benchmark::State& state) {
  auto history = suite::openHistory(histories().forRecording(), suite::HistoryAccess::Record);
  const auto bench = defaultBench();
  const auto context = machine();
  for (auto _ : state) {
    benchmark::DoNotOptimize(history.record(bench, context, "new commit"));
  }
  state.counters["runs"] = static_cast<double>(bench.runs.size());
}
// The disk's flush at each commit is part of the cost: wall time.
BENCHMARK(BM_RecordIntoAThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAThousand(benchmark::State& state) {
  auto history = suite::openHistory(histories().forReading(), suite::HistoryAccess::Read);
  std::size_t runs = 0;
  for (auto _ : state) {
    const auto benches = history.read();
    runs = 0;
    for (const auto& bench : benches) {
      runs += bench.result.runs.size();
    }
    benchmark::DoNotOptimize(runs);
  }
  state.counters["benches"] = kRecorded;
  state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_ReadAThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadTheLastTenOfOneMachine(benchmark::State& state) {
  auto history = suite::openHistory(histories().forReading(), suite::HistoryAccess::Read);
  suite::HistoryQuery query;
  query.machine = machine().hostName;
  query.last = 10;
  for (auto _ : state) {
    benchmark::DoNotOptimize(history.read(query));
  }
}
BENCHMARK(BM_ReadTheLastTenOfOneMachine)->Unit(benchmark::kMillisecond)->UseRealTime();

// What `vantrel history` does over a thousand benches: read them, find each edition's and metric's
// trend and steps, and write the table and the trend page.
void BM_HistoryOfAThousand(benchmark::State& state) {
  auto history = suite::openHistory(histories().forTrends(), suite::HistoryAccess::Read);
  std::size_t steps = 0;
  for (auto _ : state) {
    const auto found = suite::trends(history.read(), {machine().hostName, {}, {}}, history.name());
    benchmark::DoNotOptimize(suite::trendsText(found));
    benchmark::DoNotOptimize(suite::trendPage(found));
    steps = 0;
    for (const auto& trend : found.trends) {
      steps += trend.steps.size();
    }
  }
  state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_HistoryOfAThousand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
