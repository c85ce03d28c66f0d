// The reader of a baseline (a bench's JSON export) on any bytes: it reads the file or refuses it with a
// cause, never crashes, and what it reads compares and prints.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "suite/analysis/comparison.h"
#include "suite/export/bench_json_reader.h"
#include "suite/output/comparison_text.h"

namespace {

// One file per fuzzing process, written anew for each input.
struct Scratch {
  Scratch()
      : path(std::filesystem::temp_directory_path() / ("vantrel-fuzz-baseline-" + std::to_string(getpid()))) {
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Scratch scratch;
  std::ofstream(scratch.path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto read = suite::readBenchFile(scratch.path.string());
  if (const auto* cause = std::get_if<std::string>(&read)) {
    if (cause->empty()) {
      std::abort();
    }
    return 0;
  }
  const auto& record = std::get<suite::ExportedBench>(read);
  suite::CompareSettings settings;
  settings.bootstrap.resamples = 50;
  const auto comparison = suite::compare(record, record, settings);
  static_cast<void>(suite::comparisonText(comparison, record, record, settings));
  return 0;
}
