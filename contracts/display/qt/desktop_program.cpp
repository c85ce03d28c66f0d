#include "display/qt/desktop_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace display::detail {
namespace {

// The arguments after the program's name, as the kernel holds them.
std::vector<std::string> Arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  std::size_t start = all.find('\0');
  while (start != std::string::npos && start + 1 < all.size()) {
    const std::size_t end = all.find('\0', start + 1);
    arguments.push_back(all.substr(start + 1, end - start - 1));
    start = end;
  }
  return arguments;
}

// The headless twin of this program: the same name in the twins' folder beside the programs' folder, as
// the build and the installation lay them out; empty when it is not there.
std::filesystem::path TwinPath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return {};
  }
  const auto twin = (self.parent_path() / VANTREL_BIN_TO_TWINS / self.filename()).lexically_normal();
  return std::filesystem::is_regular_file(twin, error) ? twin : std::filesystem::path();
}

void Exit(std::FILE* out, const std::string& text) {
  std::fputs(text.c_str(), out);
  std::fflush(out);
  std::exit(std::ferror(out) != 0 ? 1 : 0);
}

// The length of the UTF-8 sequence of a character other than a control character that starts `text`, or
// 0 where `text` starts with anything else (a control byte, a C1 control, a byte of no valid sequence).
std::size_t PrintableSequence(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead >= 0x20 && lead < 0x7f) {
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    low = lead == 0xC2 ? 0xA0 : 0x80;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < low || at(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length = text.front() == '\\' ? 0 : PrintableSequence(text);
    if (length > 0) {
      out += text.substr(0, length);
      text.remove_prefix(length);
      continue;
    }
    if (text.front() == '\\') {
      out += "\\\\";
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text.front()));
      out += escape;
    }
    text.remove_prefix(1);
  }
  return out;
}

std::string ProgramName() {
  return Printable(program_invocation_short_name);
}

std::string WithoutDisplay() {
  std::string out =
      "without a display, press its headless twin: vantrel press " + ProgramName() + " create|bench";
  if (const auto twin = TwinPath(); !twin.empty()) {
    out += " (the twin itself: " + Printable(twin.string()) + ", driven by its line protocol)";
  }
  return out;
}

void AnswerHelpOrVersion() {
  const std::string name = ProgramName();
  for (const auto& argument : Arguments()) {
    if (argument == "--version") {
      Exit(stdout, name + " (Vantrel " VANTREL_VERSION ")\n");
    }
    if (argument == "--help" || argument == "-h") {
      const auto twin = TwinPath();
      Exit(stdout,
           "Usage: " + name +
               " [--help | --version]\n"
               "Opens the edition's window: \"bCreateTree (100 Entries)\" lists a random tree of 100 "
               "entries,\n"
               "\"bBenchCreate (1 Mio Calls)\" runs the ten timed passes and shows their report. The edition "
               "reads\n"
               "no other argument and no file; the window needs a display (DISPLAY, or QT_QPA_PLATFORM).\n"
               "\n"
               "Without a display, press the edition's headless twin with the runner:\n"
               "  vantrel press " +
               name + " create|bench\n" +
               (twin.empty()
                    ? std::string()
                    : "or drive the twin itself by its line protocol on standard input and output:\n  " +
                          Printable(twin.string()) + "\n") +
               "\n"
               "  -h, --help   this text\n"
               "  --version    the version\n"
               "\n"
               "See man " +
               name + ", man vantrel-press and man vantrel-bench.\n");
    }
  }
}

}  // namespace display::detail
