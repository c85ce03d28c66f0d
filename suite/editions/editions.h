// The editions the runner knows: one entry each, the only place that lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "suite/editions/allocators.h"

namespace suite {

// How an edition writes its benchmark report.
enum class ReportFormat {
  // Ostra: "%-25s\t%s\r\n" lines, times as minutes, seconds and milliseconds ("nn:ss:zzz").
  MinutesSeconds,
  // Merrow and Kestle: "Time:\t\t" and "for ...:" lines, times as "HH:MM:SS.mmm".
  HoursMillis,
};

// The functions of the edition's window that its timed phases call, as callgrind names them before their
// parameter lists; empty when not known, and then the edition's instructions cannot be counted.
struct PhaseFunctions {
  std::string_view construction;  // FillTree
  std::string_view find;          // FindPath
  std::string_view destruction;   // ResetRoot

  bool known() const { return !construction.empty() && !find.empty() && !destruction.empty(); }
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
  PhaseFunctions phaseFunctions = {};
  // The entries one bench press makes: ten trees of 100000 (each may overshoot by the depth of its last
  // branch, a few entries).
  std::uint64_t benchEntries = 10 * 100000;

  // How one bench row runs the edition. A row under another allocator than the system's is named
  // "EDITION+ALLOCATOR" and keeps the edition's twin as its program.
  Allocator allocator = Allocator::System;
  std::string_view program = {};  // empty: `name`

  // The file name of the twin, and "PROGRAM-bench" of its microbenchmark.
  std::string_view programName() const { return program.empty() ? name : program; }
};

// Every edition, in the order in which they are listed, run and compared.
std::span<const Edition> editions();

// Where a family stands when two families of one design are compared, the earlier over the later:
// kestle-oop / ostra-oop, kestle-oop / merrow-oop, ostra-oop / merrow-oop. A family not named here comes
// after them.
std::size_t familyPrecedence(std::string_view family);

// The edition of that name, if there is one.
std::optional<Edition> findEdition(std::string_view name);

// Reference programs, not editions: each edition's design written by hand without the component library
// or the framework ("reference" family, designs "oop" and "plain"), named "reference-EDITION", then the
// floor, the same work in one arena with names inline and index links (design "floor"). They take the
// editions' button and report the Ostra way; `vantrel bench --references` runs all of them after the
// editions, `--floor` the floor.
std::span<const Edition> references();
const Edition& floorReference();

// Whether `reference` is the reference of `edition` ("reference-EDITION"), whatever allocator either runs.
bool isReferenceOf(const Edition& reference, const Edition& edition);

// `edition` as a bench row under `allocator`: named "EDITION+ALLOCATOR" unless the allocator is the
// system's, and still running the edition's own twin.
Edition underAllocator(const Edition& edition, Allocator allocator);

}  // namespace suite
