/*
 * Builds one table of editions at first use, from the installed folder and then the folder in
 * VANTREL_EDITIONS, and answers lookups from it for the rest of the run. Files are added first,
 * the table is then arranged, and only after that is it copied into separate lists of editions and
 * references, so both lists inherit its order. Editions given to a single command go through a
 * table of their own and are checked against the shared one without joining it. The remaining
 * functions explain in one line why a program or allocator cannot be used, or work out names and
 * precedence.
 */
#include "suite/editions/editions.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <system_error>

#include "suite/editions/edition_file.h"
#include "suite/util/build_info.h"

namespace suite {

namespace {

constexpr std::string_view kReferenceFamily = "reference";

// The installed table, with the editions and the references apart.
struct Known {
  EditionTable table;
  std::vector<Edition> editions;
  std::vector<Edition> references;
};

Known readKnown() {
  Known known;
  known.table.addFolder(installedEditionFolder(), false);
  // An unset or empty variable adds nothing, while one naming something other than a folder
  // throws. Reading this folder second means a name it shares with an installed edition is
  // reported against the user's file.
  if (const char* folder = std::getenv("VANTREL_EDITIONS"); folder != nullptr && *folder != '\0') {
    known.table.addFolder(folder, true);
  }
  known.table.arrange();
  for (const auto& edition : known.table.all()) {
    (edition.family == kReferenceFamily ? known.references : known.editions).push_back(edition);
  }
  return known;
}

const Known& known() {
  // If readKnown throws, the static stays uninitialised and the next call reads the files again,
  // which is how a bad file is reported at each call.
  static const Known table = readKnown();
  return table;
}

}  // namespace

void EditionTable::addFolder(const std::filesystem::path& folder, bool added) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    throw EditionFileError(folder.string() + ": not a folder of edition files");
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".toml") {
      files.push_back(entry.path());
    }
  }
  if (error) {
    throw EditionFileError(folder.string() + ": cannot be read: " + error.message());
  }
  // Directory iteration has no specified order. Sorting fixes the order of editions without an
  // `order` and decides which of two files with one name is refused.
  std::ranges::sort(files);
  for (const auto& file : files) {
    addFile(file, added);
  }
}

namespace {

bool sameFile(const std::filesystem::path& one, const std::filesystem::path& other) {
  std::error_code error;
  // A failed comparison counts as different files, so the caller then reports a name clash rather
  // than a file given twice.
  return std::filesystem::equivalent(one, other, error);
}

}  // namespace

// The returned reference points into `editions_`, so a later addFile or arrange may invalidate it.
const Edition& EditionTable::addFile(const std::filesystem::path& file, bool added) {
  auto read = readEditionFile(file);
  if (const auto* other = find(read.edition.name)) {
    if (sameFile(file, other->source)) {
      throw EditionFileError(file.string() + ": is given twice (its edition \"" + read.edition.name +
                             "\" is read already)");
    }
    throw EditionFileError(file.string() + ": name: \"" + read.edition.name + "\" is also " +
                           other->source.string() + "'s");
  }
  read.edition.added = added;
  // `editions_` and `orders_` are parallel: arrange relies on one index meaning the same edition
  // in both.
  editions_.push_back(std::move(read.edition));
  orders_.push_back(read.order);
  return editions_.back();
}

void EditionTable::arrange() {
  std::vector<std::size_t> places(editions_.size());
  std::iota(places.begin(), places.end(), 0);
  // Indices are sorted so that both vectors can follow one permutation. Orders {none, 2, 1} give
  // places {2, 1, 0}. Two editions without an order, or with equal ones, compare as equivalent,
  // and the stable sort leaves them as they came.
  std::ranges::stable_sort(places, [&](std::size_t a, std::size_t b) {
    const auto& x = orders_[a];
    const auto& y = orders_[b];
    return x && (!y || *x < *y);
  });
  std::vector<Edition> editions;
  std::vector<std::optional<std::int64_t>> orders;
  for (const auto place : places) {
    editions.push_back(std::move(editions_[place]));
    orders.push_back(orders_[place]);
  }
  editions_ = std::move(editions);
  orders_ = std::move(orders);
}

const Edition* EditionTable::find(std::string_view name) const {
  const auto it = std::ranges::find(editions_, name, &Edition::name);
  return it == editions_.end() ? nullptr : &*it;
}

std::filesystem::path installedEditionFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // The link gives the running binary's path, so the result does not depend on the working
  // directory unless the link cannot be read.
  return ((error ? std::filesystem::current_path() : self.parent_path()) / buildInfo().relativeEditionDir)
      .lexically_normal();
}

const EditionTable& knownEditions() {
  return known().table;
}

std::span<const Edition> references() {
  return known().references;
}

std::optional<Edition> floorReference() {
  const auto& all = known().references;
  const auto it = std::ranges::find(all, "floor", &Edition::design);
  return it == all.end() ? std::nullopt : std::optional(*it);
}

std::span<const Edition> editions() {
  return known().editions;
}

std::vector<Edition> addedEditions(std::span<const std::string> files) {
  // A table of their own, so that a name given twice is refused as in a folder of edition files.
  EditionTable added;
  std::vector<Edition> out;
  for (const auto& file : files) {
    const auto& edition = added.addFile(file, true);
    if (const auto* known = knownEditions().find(edition.name)) {
      if (sameFile(file, known->source)) {
        throw EditionFileError(file + ": is the edition file of " + edition.name +
                               ", which is known already: name it as EDITION instead");
      }
      throw EditionFileError(file + ": name: \"" + edition.name + "\" is also " + known->source.string() +
                             "'s");
    }
    // Copied out before the next addFile can move the table's storage.
    out.push_back(edition);
  }
  return out;
}

std::string programFault(const std::filesystem::path& program) {
  std::error_code error;
  // This comes before the access check because a directory with search permission would pass X_OK.
  if (!std::filesystem::is_regular_file(program, error)) {
    return "no program " + program.string();
  }
  if (::access(program.c_str(), X_OK) != 0) {
    return program.string() + ": " + std::strerror(errno);
  }
  return {};
}

std::string editionProgramsFault(std::span<const Edition> editions, const std::filesystem::path& twinDir) {
  std::error_code error;
  // An empty program path is relative too, so an edition started by its name needs the twin
  // folder. When all paths are absolute, the folder is not checked.
  const bool inTwinDir =
      std::ranges::any_of(editions, [](const Edition& edition) { return edition.program.is_relative(); });
  if (inTwinDir && !std::filesystem::is_directory(twinDir, error)) {
    return "the twins' folder " + twinDir.string() +
           " is not a folder (give it with --twin-dir or VANTREL_TWIN_DIR)";
  }
  for (const auto& edition : editions) {
    const auto fault = programFault(edition.programPath(twinDir));
    if (!fault.empty()) {
      // An edition made in code has no file to name, so its own name stands in and the key is
      // "twin".
      return (edition.source.empty() ? edition.name : edition.source.string()) + ": " +
             (edition.source.empty() || edition.program.is_relative() ? "twin" : "program") + ": " + fault;
    }
  }
  return {};
}

std::string allocatorFault(const Edition& edition, Allocator allocator) {
  // The match includes '=', so a longer variable name beginning with LD_PRELOAD does not count,
  // but LD_PRELOAD set to nothing does.
  const bool preloads = std::ranges::any_of(
      edition.environment, [](std::string_view entry) { return entry.starts_with("LD_PRELOAD="); });
  if (!preloads || allocator == Allocator::System) {
    return {};
  }
  const auto option = "--allocator " + std::string(allocatorInfo(allocator).name);
  return (edition.source.empty() ? edition.name : edition.source.string()) +
         ": environment.LD_PRELOAD: the edition preloads a library of its own, beside which " + option +
         " would go unused; bench it without " + option + " (the system's allocator, --allocator system)";
}

bool isReferenceOf(const Edition& reference, const Edition& edition) {
  constexpr std::string_view kPrefix = "reference-";
  const std::string_view name = reference.name;
  // For example, "reference-ostra-oop" leaves "ostra-oop" after the ten-character prefix. The
  // family tests keep an ordinary edition with such a name from passing as a reference.
  return reference.family == kReferenceFamily && edition.family != kReferenceFamily &&
         name.starts_with(kPrefix) && name.substr(kPrefix.size()) == edition.name;
}

std::size_t familyPrecedence(std::string_view family) {
  // The dialog framework against both families of the component library, then the date-time clock's
  // family against the millisecond clock's.
  constexpr std::array<std::string_view, 3> kOrder{"kestle", "ostra", "merrow"};
  // A family not in the list finds the end and gets 3, so two unlisted families tie.
  return static_cast<std::size_t>(std::ranges::find(kOrder, family) - kOrder.begin());
}

std::optional<Edition> findEdition(std::string_view name) {
  const auto* edition = known().table.find(name);
  return edition == nullptr ? std::nullopt : std::optional(*edition);
}

BenchRow benchRow(Edition edition, Allocator allocator) {
  BenchRow row{std::move(edition), allocator, {}};
  // Read from the row, since the parameter has been moved from.
  row.name = row.edition.name;
  if (allocator != Allocator::System) {
    row.name += '+';
    row.name += allocatorInfo(allocator).name;
  }
  return row;
}

}  // namespace suite
