// The editions the runner knows: one entry each, the only place that lists them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace suite {

// How an edition writes its benchmark report.
enum class ReportFormat {
  // Ostra: "%-25s\t%s\r\n" lines, times as minutes, seconds and milliseconds ("nn:ss:zzz").
  MinutesSeconds,
  // Merrow and Kestle: "Time:\t\t" and "for ...:" lines, times as "HH:MM:SS.mmm".
  HoursMillis,
};

struct Edition {
  std::string_view name;    // the program's name, in bin/ and libexec/vantrel/
  std::string_view family;  // the component library, clock and generator it runs on
  std::string_view design;  // "oop" or "plain": how its entries are built
  ReportFormat format;
  // The controls the runner presses and reads, as the headless protocol names them.
  std::string_view createButton = "bCreateTree";
  std::string_view benchButton = "bBenchCreate";
  std::string_view listBox = "ListBox1";
};

// Every edition, in the order in which they are listed, run and compared.
std::span<const Edition> editions();

// Where a family stands when two families of one design are compared, the earlier over the later:
// kestle-oop / ostra-oop, kestle-oop / merrow-oop, ostra-oop / merrow-oop. A family not named here comes
// after them.
std::size_t familyPrecedence(std::string_view family);

// The edition of that name, if there is one.
std::optional<Edition> findEdition(std::string_view name);

}  // namespace suite
