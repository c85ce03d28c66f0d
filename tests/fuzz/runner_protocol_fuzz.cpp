// The runner's protocol reader end to end: a stand-in twin writes the input as its whole output, and
// the runner's press must end with a result or a failure with its cause, never crash or hang.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "suite/run/protocol_client.h"

namespace {

// A folder with the stand-in twin, made once per fuzzing process.
struct StandIn {
  StandIn() {
    folder = std::filesystem::temp_directory_path() / ("vantrel-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    output = folder / "output";
    twin = folder / "twin";
    std::ofstream(twin) << "#!/bin/sh\nexec cat '" << output.string() << "'\n";
    std::filesystem::permissions(twin, std::filesystem::perms::owner_all);
  }
  ~StandIn() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  std::filesystem::path output;
  std::filesystem::path twin;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const StandIn standIn;
  std::ofstream(standIn.output, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto outcome = suite::press({.twin = standIn.twin,
                                     .button = "bBenchCreate",
                                     .listBox = "ListBox1",
                                     .timeout = std::chrono::milliseconds(2000),
                                     .cpus = {}});
  if (const auto* failure = std::get_if<suite::PressFailure>(&outcome);
      failure != nullptr && failure->cause.empty()) {
    std::abort();
  }
  return 0;
}
