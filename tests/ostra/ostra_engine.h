// What the two Ostra engines share, for the tests (see tests/support/engine_traits.h): the window that
// drives them, the fields of their entries, the component library's generator, and fills that a test
// can foresee, since FillTree draws from the generator as it stands.
#pragma once

#include "components/random.h"
#include "ostra/owned.h"
#include "ostra/window_peer.h"
#include "tests/support/allocation_failure.h"
#include "tests/support/form_session.h"

struct OstraEngine {
  using Entry = TSingleEntry;
  using List = TListEntry;
  template <class Kind>
  using Owner = Owned<Kind>;
  using Tree = Owner<TListEntry>;
  using Session = support::FormSession<TVTForm>;
  using Peer = TVTFormPeer;

  static Session Open() { return Session(VTForm); }
  static Peer PeerOf(Session& session) { return Peer(session.Form()); }

  static const String& NameOf(const Entry* entry) { return entry->FName; }
  static const TList& ChildrenOf(const List* list) { return *list->FList; }

  // Everything comes from the component library's allocation.
  static constexpr allocation::Raises kRaises = allocation::Raises::OutOfMemory;

  static void FreshRoot(Peer& peer) { peer.ResetRoot(); }
  static void GrowFromSeed(Peer& peer, unsigned seed, int budget) {
    RandSeed = seed;
    peer.FillTree(budget);
  }
  static void Seed(unsigned seed) { RandSeed = seed; }
  static int Draw(int range) { return Random(range); }
};
