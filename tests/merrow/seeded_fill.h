// Fills that a test can foresee. FillTree seeds the generator with the calendar second; FillFromSeed
// grows the same way from a seed of the test's choosing, and FillAtKnownSecond tells the second.
#pragma once

#include <cstdlib>
#include <ctime>

#include "merrow/window_peer.h"

// A fresh root (made by ResetRoot, or by FillTree(0) where ResetRoot leaves none), grown as FillTree
// grows it, after srand(seed).
inline void FillFromSeed(TForm1Peer& peer, unsigned seed, int budget) {
  peer.ResetRoot();
  peer.FillTree(0);
  peer.Remaining() = budget;
  srand(seed);
  while (peer.Remaining() > 0) {
    peer.GrowLevel(peer.Root(), 1);
  }
}

// ResetRoot, then FillTree(budget) within one calendar second, which it returns; tried again when the
// second changed during the fill.
inline unsigned FillAtKnownSecond(TForm1Peer& peer, int budget) {
  for (;;) {
    peer.ResetRoot();
    const std::time_t before = std::time(nullptr);
    peer.FillTree(budget);
    if (std::time(nullptr) == before) {
      return static_cast<unsigned>(before);
    }
  }
}
