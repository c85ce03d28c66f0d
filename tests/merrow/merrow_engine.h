// What the two Merrow engines share, for the tests (see tests/support/engine_traits.h): the window that
// drives them, the fields of their entries, the C library's generator, and fills that a test can
// foresee: FillTree seeds with the calendar second, so a fill from a seed of the test's choosing grows
// through GrowLevel as FillTree does.
#pragma once

#include <cstdlib>
#include <memory>

#include "merrow/window_peer.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/form_session.h"

struct MerrowEngine {
  using Entry = BSingleEntry;
  using List = BListEntry;
  template <class Kind>
  using Owner = std::unique_ptr<Kind>;
  using Tree = Owner<BListEntry>;
  using Session = support::FormSession<TForm1>;
  using Peer = TForm1Peer;

  static Session Open() { return Session(Form1); }
  static Peer PeerOf(Session& session) { return Peer(session.Form()); }

  static const String& NameOf(const Entry* entry) { return entry->Name; }
  static const Entry* ParentOf(const Entry* entry) { return entry->Parent; }
  static const TList& ChildrenOf(const List* list) { return *list->List; }

  // An entry's new raises std::bad_alloc; its name's and child list's allocation, EOutOfMemory.
  static constexpr allocation::Raises kRaises = allocation::Raises::OutOfMemoryOrBadAlloc;

  // A fill without budget makes the root where ResetRoot leaves none.
  static void FreshRoot(Peer& peer) {
    peer.ResetRoot();
    peer.FillTree(0);
  }
  static void GrowFromSeed(Peer& peer, unsigned seed, int budget) {
    peer.Remaining() = budget;
    srand(seed);
    while (peer.Remaining() > 0) {
      peer.GrowLevel(peer.Root(), 1);
    }
  }
  static void Seed(unsigned seed) { srand(seed); }
  static int Draw(int range) { return rand() % range; }

  template <class Kind>
  static Kind& Adopt(List& list, Owner<Kind> child) {
    list.List->Add(static_cast<Entry*>(child.get()));
    child->Parent = &list;
    return *child.release();
  }
};
