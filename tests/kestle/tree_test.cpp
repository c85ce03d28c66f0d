// The dialog's tree operations: the budget rules of a fill, its seeding, and its listing against the
// model of the growth algorithm.
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestle/dialog_peer.h"
#include "system/messages.h"
#include "tests/support/dialog_session.h"
#include "tests/support/frozen_calendar.h"
#include "tree_model.h"

namespace {

// Entries below (not counting) `entry`.
int CountBelow(CSingleEntry* entry) {
  int count = 0;
  for (int index = 0;; ++index) {
    // The null from GetEntry is the sole end mark, so the children must lie at indexes 0, 1, 2 and
    // so on without a gap. An entry that answers null at index 0 counts as having nothing below
    // it.
    CSingleEntry* const child = entry->GetEntry(index);
    if (child == nullptr) {
      return count;
    }
    count += 1 + CountBelow(child);
  }
}

std::vector<std::string> Listing(support::DialogSession& session, CVantrelDlgPeer& peer) {
  peer.ListTree(peer.Root(), 1);
  std::vector<std::string> lines = session.ListLines();
  // The lines are copied out before the list box is emptied. Without the reset, a second listing
  // in the same session would follow the first one and the comparison would fail.
  SendMessageA(peer.ListBox(), LB_RESETCONTENT, 0, 0);
  return lines;
}

class KestleFill : public testing::TestWithParam<int> {};

// Entries made equal the budget less what is left of it, and the listing is the model's, for seeds that
// cover both ways a fill ends.
TEST_P(KestleFill, MakesTheModelsTreeAndCountsItsBudget) {
  const int count = GetParam();
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  bool leafLast = false;
  bool listLast = false;
  for (std::time_t second = 1700000000; second < 1700000060; ++second) {
    // Holds the clock at the second that also seeds the model, so that FillTree and FillModel draw
    // the same numbers. The freeze lasts for one round of the loop.
    const calendar::Freeze frozen(second);
    const ModelFill model = FillModel(static_cast<unsigned>(second), count);
    peer.ResetRoot();
    peer.FillTree(count);
    // Each entry made costs one unit, also past the budget: with a count of 100 and -7 remaining,
    // 107 entries must stand below the root.
    ASSERT_EQ(CountBelow(peer.Root()), count - peer.Remaining()) << second;
    ASSERT_EQ(peer.Remaining(), model.remaining) << second;
    ASSERT_EQ(Listing(session, peer), model.listing) << second;
    if (model.lastUnitToList) {
      listLast = true;
      EXPECT_LT(peer.Remaining(), 0) << second;
      EXPECT_GT(CountBelow(peer.Root()), count) << second;
    } else {
      leafLast = true;
      EXPECT_EQ(peer.Remaining(), 0) << second;
      EXPECT_EQ(CountBelow(peer.Root()), count) << second;
    }
  }
  EXPECT_TRUE(leafLast) << "no fill ended on a leaf";
  // Budgets of 1 and 25 may pass all 60 seeds without ending on a sub-list, so that ending is
  // demanded of 100 and 1000 alone.
  if (count >= 100) {
    EXPECT_TRUE(listLast) << "no fill ended on a sub-list";
  }
  peer.ResetRoot();
}

INSTANTIATE_TEST_SUITE_P(Budgets, KestleFill, testing::Values(1, 25, 100, 1000),
                         [](const testing::TestParamInfo<int>& param) {
                           return "Budget" + std::to_string(param.param);
                         });

TEST(KestleTree, FillOfNothingMakesTheRootAlone) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  for (const int count : {0, -1, -100}) {
    peer.ResetRoot();
    peer.FillTree(count);
    ASSERT_NE(peer.Root(), nullptr);
    EXPECT_EQ(std::string(peer.Root()->m_strName.View()), "C:");
    EXPECT_EQ(peer.Root()->m_pParent, nullptr);
    EXPECT_EQ(peer.Root()->GetEntry(0), nullptr) << count;
    // The budget is stored as given and not raised to 0: a fill of -100 leaves -100.
    EXPECT_EQ(peer.Remaining(), count);
  }
  peer.ResetRoot();
  EXPECT_EQ(peer.Root(), nullptr);
}

TEST(KestleTree, ExistingRootIsGrownFurther) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  const calendar::Freeze frozen(1700000123);
  peer.FillTree(50);
  CListEntry* const root = peer.Root();
  // Counted before the second fill, because Remaining then speaks for the second budget alone. If
  // the first fill made 53 entries and the second ends at -4, the root must hold 53 + 50 + 4 =
  // 107.
  const int first = CountBelow(root);
  CSingleEntry* const firstChild = root->GetEntry(0);
  peer.FillTree(50);
  EXPECT_EQ(peer.Root(), root);
  // The old first child keeps its place and its address, so the second fill adds behind the
  // existing children instead of rebuilding them.
  EXPECT_EQ(root->GetEntry(0), firstChild);
  EXPECT_EQ(CountBelow(root), first + 50 - peer.Remaining());
  peer.ResetRoot();
}

TEST(KestleTree, FillsInTheSameSecondBuildTheSameTreeAndOthersDiffer) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  std::vector<std::string> listings[3];
  // The first two fills share a second and must agree; the third is one second later, which is
  // enough to change the seed and with it the tree.
  const std::time_t seconds[] = {1700000500, 1700000500, 1700000501};
  for (int i = 0; i < 3; ++i) {
    const calendar::Freeze frozen(seconds[i]);
    peer.ResetRoot();
    peer.FillTree(100);
    listings[i] = Listing(session, peer);
  }
  peer.ResetRoot();
  EXPECT_EQ(listings[0], listings[1]);
  EXPECT_NE(listings[0], listings[2]);
}

// Every fill reseeds: draws made in between change nothing.
TEST(KestleTree, EveryFillSeedsFromTheCalendarSecond) {
  support::DialogSession session;
  CVantrelDlgPeer peer(session.Dialog());
  const calendar::Freeze frozen(1700000777);
  peer.FillTree(100);
  const std::vector<std::string> first = Listing(session, peer);
  peer.ResetRoot();
  // These draws move the generator on. A second fill that carried on from there, without seeding
  // again, would build another tree.
  for (int i = 0; i < 17; ++i) {
    rand();
  }
  peer.FillTree(100);
  EXPECT_EQ(Listing(session, peer), first);
  // Two equal fills would also come from a fixed seed; the model ties the tree to the frozen
  // second itself.
  EXPECT_EQ(first, FillModel(1700000777u, 100).listing);
  peer.ResetRoot();
}

}  // namespace
