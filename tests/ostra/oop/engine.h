// The ostra-oop engine, for the tests of its program: object entries, linked to their lists.
#pragma once

#include "tests/ostra/ostra_engine.h"
#include "tests/support/engine_facts.h"
#include "tests/support/engine_traits.h"

struct OstraOopDesign : OstraEngine {
  static constexpr const support::EngineFacts& kFacts = support::kOstraOop;

  // The entry's kind as the tests tell it, without its virtual operations.
  static bool IsList(const Entry* entry) { return dynamic_cast<const TListEntry*>(entry) != nullptr; }
  static const Entry* ParentOf(const Entry* entry) { return entry->FParent; }

  template <class Kind>
  static Owner<Kind> Create(const String& name) {
    return Owner<Kind>(new Kind(name));
  }
  template <class Kind>
  static Kind& Adopt(List& list, Owner<Kind> child) {
    list.FList->Add(static_cast<Entry*>(child.get()));
    child->FParent = &list;
    return *child.release();
  }
};

using OstraOop = support::EngineTraits<OstraOopDesign>;
using Engine = OstraOop;
