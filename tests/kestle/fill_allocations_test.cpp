// The allocations of a fill (tests/support/fill_allocation_tests.h) for the Kestle engine.
//
// The Kestle design prescribes, for a fill under no root:
//   - the root: 2 (the object; its name "C:")
//   - a leaf:       1 + n (the object; its name of n letters, built one letter at a time with each
//                   append forming a new text: n texts made, the last one kept)
//   - a list entry: 1 + n as a leaf, and its pointer array's storage: 1 for its first 4 children, 1 more
//                   at each doubling (8, 16, 32 ...); the root's array the same way.
// Names are passed on by value as shared texts, never copied. On a fill of 100000 that comes to 5.67
// allocations per entry made (the exact figure depends on the tree drawn, which the test reads from the
// model of the growth). Releasing the tree gives every allocation back.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kestle/dialog_peer.h"
#include "tests/support/allocation_tally.h"
#include "tests/support/dialog_session.h"
#include "tests/support/fill_allocation_tests.h"
#include "tests/support/frozen_calendar.h"
#include "tree_model.h"

namespace {

constexpr std::string_view kListSuffix = " (LIST)";

// From the listing, root first, two blanks of indent per level.
support::AllocationTally PrescribedFrom(const std::vector<std::string>& listing) {
  struct Line {
    std::size_t depth;
    std::size_t nameLength;
    bool list;
  };
  std::vector<Line> lines;
  for (const std::string& text : listing) {
    const std::size_t indent = text.find_first_not_of(' ');
    const bool list = text.ends_with(kListSuffix);
    lines.push_back({indent / 2, text.size() - indent - (list ? kListSuffix.size() : 0), list});
  }
  support::AllocationTally tally{0, 2};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      ++tally.entries;
      tally.allocations += 1 + static_cast<long>(lines[i].nameLength);
    }
    if (lines[i].list) {
      std::size_t children = 0;
      for (std::size_t j = i + 1; j < lines.size() && lines[j].depth > lines[i].depth; ++j) {
        children += lines[j].depth == lines[i].depth + 1 ? 1 : 0;
      }
      tally.allocations += support::StorageSteps(children);
    }
  }
  return tally;
}

// The Kestle engine as the fill-allocation suite drives it: FillTree seeds with the calendar second,
// held still for the fill.
struct KestleOop {
  static constexpr std::string_view kDesign = "oop";
  using Session = support::DialogSession;
  using Peer = CVantrelDlgPeer;

  static Session Open() { return Session(); }
  static Peer PeerOf(Session& session) { return Peer(session.Dialog()); }

  static void FreshRoot(Peer& peer) { peer.ResetRoot(); }
  static void GrowFromSeed(Peer& peer, unsigned seed, int budget) {
    const calendar::Freeze frozen(static_cast<std::time_t>(seed));
    peer.FillTree(budget);
  }
  static support::AllocationTally Prescribed(unsigned seed, int budget) {
    return PrescribedFrom(FillModel(seed, budget).listing);
  }
};

}  // namespace

// The suites are declared in namespace support, where their instantiation must stand.
namespace support {

INSTANTIATE_TYPED_TEST_SUITE_P(Kestle, FillAllocations, KestleOop, DesignName);

}  // namespace support
