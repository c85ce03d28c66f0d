// The runner's ways from bytes of unknown origin to text: validUtf8 gives valid UTF-8 that the JSON
// writer takes and that reads back as itself, keeps UTF-8 as it is, and terminalText leaves no control
// character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "suite/util/json_text.h"
#include "suite/util/latin1.h"
#include "suite/util/line_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto utf8 = suite::validUtf8(bytes);
  if (suite::validUtf8(utf8) != utf8) {
    std::abort();
  }
  // The writer refuses any byte that is not UTF-8: it must take every text validUtf8 made.
  const nlohmann::json value = {{std::string(bytes), std::string(bytes)}};
  const auto written = suite::dumpJson(value);
  const auto back = nlohmann::json::parse(written);
  if (back.begin().key() != utf8 || back.begin().value() != utf8) {
    std::abort();
  }
  const auto shown = suite::terminalText(bytes);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    const bool c1 = byte == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F || c1) {
      std::abort();
    }
  }
  return 0;
}
