// The editions the runner knows, each described by an edition file: the installed ones, read at first use,
// and any a user adds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "suite/editions/allocators.h"

namespace suite {

// How an edition writes its benchmark report.
enum class ReportFormat {
  // Ostra: "%-25s\t%s\r\n" lines, times as minutes, seconds and milliseconds ("nn:ss:zzz").
  MinutesSeconds,
  // Merrow and Kestle: "Time:\t\t" and "for ...:" lines, times as "HH:MM:SS.mmm".
  HoursMillis,
  // Anyone's: "Construction: N ms" lines.
  Plain,
};

// The functions of the edition's window that its timed phases call, as callgrind names them before their
// parameter lists; empty when not known, and then the edition's instructions cannot be counted.
struct PhaseFunctions {
  std::string construction;  // FillTree
  std::string find;          // FindPath
  std::string destruction;   // ResetRoot

  bool known() const { return !construction.empty() && !find.empty() && !destruction.empty(); }
};

struct Edition {
  std::string name;    // in lists, tables and exports
  std::string family;  // the component library, clock and generator it runs on
  std::string design;  // "oop", "plain", "floor" or another: how its entries are built
  ReportFormat format;
  // The controls the runner presses and reads, as the headless protocol names them.
  std::string createButton = "bCreateTree";
  std::string benchButton = "bBenchCreate";
  std::string listBox = "ListBox1";
  PhaseFunctions phaseFunctions = {};
  // The entries one bench press makes: ten trees of 100000 (each may overshoot by the depth of its last
  // branch, a few entries).
  std::uint64_t benchEntries = 10 * 100000;

  // The program: a path below the twin folder, or an absolute one; empty: `name` below the twin folder.
  std::filesystem::path program = {};
  std::vector<std::string> arguments = {};
  std::vector<std::string> environment = {};  // "NAME=value", over the runner's own
  // Its microbenchmark program for `vantrel scale`: a path below the twin folder, or an absolute one (found
  // beside the file of a program's edition); empty: NAME-bench in the bench folder.
  std::filesystem::path microbenchmark = {};
  // The edition file it was read from; empty for one made in code.
  std::filesystem::path source = {};
  // Not one of the installed editions: given with --edition-file or found in VANTREL_EDITIONS.
  bool added = false;
  // The program to start, given the twin folder.
  std::filesystem::path programPath(const std::filesystem::path& twinDir) const {
    return twinDir / (program.empty() ? std::filesystem::path(name) : program);
  }
};

// Every edition (the references aside), in the order in which they are listed, run and compared.
std::span<const Edition> editions();

// Where a family stands when two families of one design are compared, the earlier over the later:
// kestle-oop / ostra-oop, kestle-oop / merrow-oop, ostra-oop / merrow-oop. A family not named here comes
// after them.
std::size_t familyPrecedence(std::string_view family);

// The edition or reference of that name, if there is one.
std::optional<Edition> findEdition(std::string_view name);

// Reference programs, not editions: each edition's design written by hand without the component library
// or the framework ("reference" family, designs "oop" and "plain"), named "reference-EDITION", then the
// floor, the same work in one arena with names inline and index links (design "floor"). They take the
// editions' button and report the Ostra way; `vantrel bench --references` runs all of them after the
// editions, `--floor` the floor.
std::span<const Edition> references();
std::optional<Edition> floorReference();

// One row of a bench: an edition, run with an allocator, under the row's name.
struct BenchRow {
  Edition edition;
  Allocator allocator = Allocator::System;
  std::string name;  // the edition's, or "EDITION+ALLOCATOR" under another allocator than the system's
};

// `edition` as a row under `allocator`, named for both.
BenchRow benchRow(Edition edition, Allocator allocator = Allocator::System);

// Why `edition` cannot run under `allocator`, in one line naming its file and key; empty when it can. An
// edition whose own environment preloads a library (LD_PRELOAD) runs under the system's allocator alone:
// the runner preloads another allocator the same way, and one of the two would be lost.
std::string allocatorFault(const Edition& edition, Allocator allocator);

// The editions of a set of edition files, in their order, each name once.
class EditionTable {
 public:
  // Reads every *.toml file of `folder`, in the order of their names; marks them `added` when asked.
  void addFolder(const std::filesystem::path& folder, bool added);
  // Reads one edition file; a bad file, or a name already known, throws EditionFileError.
  const Edition& addFile(const std::filesystem::path& file, bool added);
  // Puts the editions with an `order` first, lowest first; the others keep the order they came in.
  void arrange();

  std::span<const Edition> all() const { return editions_; }
  const Edition* find(std::string_view name) const;

 private:
  std::vector<Edition> editions_;
  std::vector<std::optional<std::int64_t>> orders_;
};

// The installed edition files: share/vantrel/editions beside the bin/ folder of the running program (in
// the build tree and installed alike).
std::filesystem::path installedEditionFolder();

// The table read at first use: the installed files, then those of the folder VANTREL_EDITIONS names.
// A bad file throws EditionFileError, at each call.
const EditionTable& knownEditions();

// The editions of the edition files given to one command (--edition-file), in their order and marked
// `added`. A bad file, a name given twice or the name of an edition the runner knows throws
// EditionFileError naming the file.
std::vector<Edition> addedEditions(std::span<const std::string> files);

// Why `program` cannot be started: "no program PATH", or PATH and the system's reason; empty when it can.
std::string programFault(const std::filesystem::path& program);

// Why the program of one of `editions` cannot be started from the twin folder `twinDir`, in one line
// naming the edition file and its key ("FILE: twin: no program PATH"); empty when every one can.
std::string editionProgramsFault(std::span<const Edition> editions, const std::filesystem::path& twinDir);

// Whether `reference` is the reference of `edition` ("reference-EDITION"), whatever allocator either runs.
bool isReferenceOf(const Edition& reference, const Edition& edition);

}  // namespace suite
