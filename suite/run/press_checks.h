// The work a press did, as its list box shows it. A twin that skips or botches its work would otherwise
// only look faster, so a press's lines are checked before its figures count: the bench press's search
// lines and the listing press's tree (docs/protocol.md, "What the runner checks").
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace suite {

// The bench press's passes, and so four search lines each, when its trace does not count them.
inline constexpr std::size_t kBenchPasses = 10;

// Why `lines`, the list box after a bench press of `passes` passes, are not its search lines: four a
// pass, "Search a: ", "Search ax: ", "Search axv: ", "Search axve: ", each followed by nothing or a path
// from the root C: to an entry of that name through well-formed names. None when they are; else the
// first wrong line, its number and its text.
std::optional<std::string> searchLinesFault(std::span<const std::string> lines, std::size_t passes);

// Why `lines`, the list box after a listing press, are not a tree's listing: the root's line first, C:
// and a list marker (" (LIST)" or " ###"); then one line an entry, two blanks a level below the root, a
// well-formed name and, for a list, the root's marker; each line at most one level below the one before,
// one level below only after a list's line, and every list holding an entry. None when they are; else the
// first wrong line, its number and its text.
std::optional<std::string> listingFault(std::span<const std::string> lines);

}  // namespace suite
