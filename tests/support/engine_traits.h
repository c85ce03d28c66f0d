// One tree engine of the Ostra or Merrow programs as the tests see it: `Design` says what differs from
// engine to engine, and EngineTraits<Design> adds what the tests derive from that alone: trees built
// from tree shapes and read back, and the fill that the engine's draws dictate.
//
// `Design` gives
//   - the types: Entry (a leaf and the base of all entries), List, Tree (an owned root), Owner<Kind> (an
//     entry of any kind that no list holds yet), Session, Peer;
//   - the program's window: Open() (a session on its main form), PeerOf(session);
//   - the entries: IsList(entry), NameOf(entry), ChildrenOf(list), Create<Kind>(name), Adopt(list,
//     child), and ParentOf(entry) where the engine links parents;
//   - the engine: kFacts (its row in tests/support/engine_facts.h); kRaises (what a failed allocation
//     raises); FreshRoot(peer) (an empty root that a fill grows from); GrowFromSeed(peer, seed, budget);
//     the generator as a fill draws from it: Seed(seed), Draw(range).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "components/list.h"
#include "components/text.h"
#include "tests/support/allocation_tally.h"
#include "tests/support/engine_facts.h"
#include "tests/support/expected_fill.h"
#include "tests/support/tree_shape.h"

namespace support {

template <class Design>
struct EngineTraits : Design {
  using typename Design::Entry;
  using typename Design::List;
  using typename Design::Peer;
  using typename Design::Tree;

  static constexpr std::string_view kDesign = Design::kFacts.design;

  // A new root with `shape`'s name and every entry below it.
  static Tree Build(const TreeShape& shape) {
    Tree root = Design::template Create<List>(String(shape.name));
    AddChildren(*root, shape);
    return root;
  }

  // For an entry that IsList.
  static List* AsList(Entry* entry) { return static_cast<List*>(entry); }
  static const List* AsList(const Entry* entry) { return static_cast<const List*>(entry); }
  static int ChildCount(const Entry* entry) {
    return Design::IsList(entry) ? Design::ChildrenOf(AsList(entry)).Count() : 0;
  }
  // The list holds each child as its Entry part.
  static Entry* ChildAt(const Entry* list, int index) {
    return static_cast<Entry*>(Design::ChildrenOf(AsList(list)).Get(index));
  }

  // The shape of `entry` and everything below it.
  static TreeShape ShapeOf(const Entry* entry) {
    TreeShape shape{std::string(Design::NameOf(entry).View()), Design::IsList(entry), {}};
    for (int i = 0; i < ChildCount(entry); ++i) {
      shape.children.push_back(ShapeOf(ChildAt(entry, i)));
    }
    return shape;
  }

  // `entry` and every entry below it, in pre-order, read straight from the child lists.
  static std::vector<Entry*> InPreOrder(Entry* entry) {
    std::vector<Entry*> entries;
    Collect(entry, entries);
    return entries;
  }

  // What a fill of `budget` grows on a fresh root from `seed`.
  static ExpectedFill ExpectedFillFrom(unsigned seed, int budget) {
    Design::Seed(seed);
    return support::ExpectedFillFrom(budget, Design::kFacts.budget,
                                     [](int range) { return Design::Draw(range); });
  }
  // The allocations that fill prescribes.
  static AllocationTally Prescribed(unsigned seed, int budget) {
    AllocationTally tally;
    AddPrescribed(ExpectedFillFrom(seed, budget).tree, tally);
    return tally;
  }

  // A fresh root, grown from `seed` as the window's fill grows it.
  static void FillFromSeed(Peer& peer, unsigned seed, int budget) {
    Design::FreshRoot(peer);
    Design::GrowFromSeed(peer, seed, budget);
  }

 private:
  static void AddChildren(List& list, const TreeShape& shape) {
    for (const TreeShape& child : shape.children) {
      const String name(child.name);
      if (child.isList) {
        AddChildren(Design::Adopt(list, Design::template Create<List>(name)), child);
      } else {
        Design::Adopt(list, Design::template Create<Entry>(name));
      }
    }
  }

  static void Collect(Entry* entry, std::vector<Entry*>& entries) {
    entries.push_back(entry);
    for (int i = 0; i < ChildCount(entry); ++i) {
      Collect(ChildAt(entry, i), entries);
    }
  }
};

}  // namespace support
