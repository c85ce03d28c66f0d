// The numbers a user gives on the command line, each read once, with a plain message when it is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace suite {

// A whole number from `lowest` to `highest`; else the message, naming `option`.
std::variant<std::uint64_t, std::string> parseWhole(std::string_view option, std::string_view text,
                                                    std::uint64_t lowest, std::uint64_t highest);

// A finite decimal number from `lowest` to `highest` (each bound included), `unit` after the bounds in
// the message ("seconds", "%"); else the message, naming `option`.
std::variant<double, std::string> parseReal(std::string_view option, std::string_view text, double lowest,
                                            double highest, std::string_view unit = {});

// Processor numbers as `taskset --cpu-list` takes them, "0,2-3": sorted, each once.
std::variant<std::vector<unsigned>, std::string> parseCpuList(std::string_view option, std::string_view text);

}  // namespace suite
