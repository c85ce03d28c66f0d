// How the cost per entry grows with the tree: each edition's microbenchmark program run at every budget,
// one benchmark per process, so that each process's peak resident memory belongs to one budget.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite/editions/editions.h"

namespace suite {

enum class ScalePhase { Construction, MissedSearch, Destruction };

struct ScalePhaseInfo {
  ScalePhase phase;
  std::string_view benchmark;  // the microbenchmark's name before "/BUDGET"
  std::string_view key;        // in exports
  std::string_view label;      // for people
};

std::span<const ScalePhaseInfo> scalePhases();
const ScalePhaseInfo& scalePhaseInfo(ScalePhase phase);

// "FillTree/1000": the benchmark of `phase` at `budget`.
std::string benchmarkName(ScalePhase phase, long budget);

// The budgets every edition's microbenchmark holds.
inline constexpr std::array<long, 4> kScaleBudgets{1000, 10000, 100000, 1000000};

struct ScaleSettings {
  std::vector<Edition> editions;
  std::filesystem::path benchDir;  // where EDITION-bench is for an edition that names no microbenchmark
  std::chrono::milliseconds timeout{std::chrono::minutes(5)};
  std::string minTime;  // Google Benchmark's --benchmark_min_time; empty: its default
  // Above 1: each process repeats its benchmark so often, and the figure is the repetitions' median.
  std::size_t repetitions = 1;
  std::filesystem::path twinDir = {};  // where the path of an edition's own microbenchmark starts
};

// The microbenchmark program of `edition`: the one its edition file names below the twin folder, or
// EDITION-bench in the bench folder.
std::filesystem::path microbenchmarkProgram(const ScaleSettings& settings, const Edition& edition);

// One benchmark at one budget, from its own process.
struct ScalePoint {
  std::size_t edition = 0;  // index into ScaleSettings::editions
  ScalePhase phase = ScalePhase::Construction;
  long budget = 0;
  std::optional<std::string> error;
  double nsPerEntry = 0;
  double entries = 0;  // per iteration
  long peakResidentKiB = 0;

  bool ok() const { return !error; }
};

struct ScaleResult {
  ScaleSettings settings;
  std::vector<ScalePoint> points;  // in the order they ran

  bool anyFailed() const;
  const ScalePoint* find(std::size_t edition, ScalePhase phase, long budget) const;
};

// The memory one more entry takes at `budget`: the difference of the construction processes' peak resident
// memory at `budget` and at the smallest budget, over the difference of their entries. None at the
// smallest budget itself and where either process failed.
std::optional<double> bytesPerEntry(const ScaleResult& result, std::size_t edition, long budget);

// Told before each process starts: how many have finished, of how many, and what starts.
using ScaleObserver = std::function<void(std::size_t done, std::size_t total, const std::string& what)>;

// Every budget, phase and edition, interleaved by edition so that a drifting machine affects all alike.
ScaleResult runScale(const ScaleSettings& settings, const ScaleObserver& onProgress = {});

}  // namespace suite
