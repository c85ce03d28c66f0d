// Where the four tree engines of the Ostra and Merrow programs differ, as their tests expect it: one row
// per engine. The engines' traits (tests/support/engine_traits.h) and the expected editions read it.
#pragma once

#include <string_view>

namespace support {

// Which entry a search finds first.
enum class SearchOrder {
  PreOrder,       // an entry before its children, an earlier child's whole sub-tree before a later child
  ChildrenFirst,  // a list's direct children before any sub-list; never the list searched from
};

// Where the path of the entry found begins.
enum class PathFrom {
  Root,          // the tree's root, whichever list was searched
  SearchedList,  // the list the search started from: the path is built on the way back out of it
};

// Where a growth step counts a child against the budget, and when it stops.
enum class BudgetRule {
  AfterSubTree,     // counted once its sub-tree is grown; the step stops below 1
  FirstStopAtZero,  // counted before anything is drawn for it; the step stops at exactly 0
  First,            // counted before anything is drawn for it; the step stops at 0 or below
};

struct EngineFacts {
  std::string_view design;      // "oop" or "plain", for test names
  std::string_view listMarker;  // after the name of a list in the listing
  SearchOrder search;
  PathFrom pathFrom;
  BudgetRule budget;
  bool resetKeepsARoot;  // whether ResetRoot leaves a fresh empty root rather than none
  bool linksParents;     // whether an entry knows the list that holds it
};

inline constexpr EngineFacts kOstraOop{
    "oop", " (LIST)", SearchOrder::PreOrder, PathFrom::Root, BudgetRule::AfterSubTree, true, true};
inline constexpr EngineFacts kOstraPlain{
    "plain", " ###", SearchOrder::ChildrenFirst, PathFrom::SearchedList, BudgetRule::First, true, false};
inline constexpr EngineFacts kMerrowOop{
    "oop", " (LIST)", SearchOrder::PreOrder, PathFrom::Root, BudgetRule::FirstStopAtZero, false, true};
inline constexpr EngineFacts kMerrowPlain{
    "plain", " ###", SearchOrder::ChildrenFirst, PathFrom::Root, BudgetRule::First, true, true};

}  // namespace support
