// The reader of a baseline (a bench's JSON export) on any bytes: it reads the file or refuses it with a
// cause, never crashes, and what it reads compares and prints.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "suite/analysis/comparison.h"
#include "suite/export/saved_bench.h"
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
  std::istringstream noInput;
  const auto read = suite::readSavedBenchFile(scratch.path.string(), noInput);
  if (const auto* cause = std::get_if<std::string>(&read)) {
    if (cause->empty()) {
      std::abort();
    }
    return 0;
  }
  const auto& saved = std::get<suite::SavedBench>(read);
  const auto record = suite::comparedBench(saved.result, saved.context, saved.name);
  const suite::CompareSettings settings;
  const auto comparison = suite::compare(record, record, settings);
  static_cast<void>(suite::comparisonText(comparison, record, record, settings));
  return 0;
}
