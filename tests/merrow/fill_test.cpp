// The fills of both Merrow programs against the calendar clock: FillTree seeds the C library's
// generator with the second, srand(time(NULL)). Built once per program, with that program's engine
// (engine.h); what the draws dictate from a seed of the test's choosing is in the engine suites.
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "engine.h"
#include "tests/support/expected_fill.h"
#include "tests/support/merrow/expected_edition.h"
#include "tests/support/tree_shape.h"

namespace {

// Runs in the one program it is built into, named after that program's edition.
class MerrowFill : public testing::TestWithParam<ExpectedEdition> {
 protected:
  std::string TreeText() { return support::TreeShapeText(Engine::ShapeOf(peer.Root())); }

  // ResetRoot, then FillTree(budget) within one calendar second, which it returns; tried again when the
  // second changed during the fill.
  unsigned FillAtKnownSecond(int budget) {
    for (;;) {
      peer.ResetRoot();
      const std::time_t before = std::time(nullptr);
      peer.FillTree(budget);
      if (std::time(nullptr) == before) {
        return static_cast<unsigned>(before);
      }
    }
  }

  Engine::Session session = Engine::Open();
  Engine::Peer peer = Engine::PeerOf(session);
};

// A fill within a known second builds that second's tree.
TEST_P(MerrowFill, SeedsWithTheCalendarSecond) {
  for (const int budget : {100, 5000}) {
    const unsigned second = FillAtKnownSecond(budget);
    const support::ExpectedFill expected = Engine::ExpectedFillFrom(second, budget);
    EXPECT_EQ(TreeText(), support::TreeShapeText(expected.tree)) << "budget " << budget;
    EXPECT_EQ(peer.Remaining(), expected.remaining) << "budget " << budget;
  }
}

TEST_P(MerrowFill, TwoFillsInTheSameSecondBuildTheSameTree) {
  for (;;) {
    const std::time_t before = std::time(nullptr);
    peer.ResetRoot();
    peer.FillTree(1000);
    const std::string first = TreeText();
    const int remaining = peer.Remaining();
    peer.ResetRoot();
    peer.FillTree(1000);
    if (std::time(nullptr) != before) {
      continue;
    }
    EXPECT_EQ(TreeText(), first);
    EXPECT_EQ(peer.Remaining(), remaining);
    return;
  }
}

// A fill without budget makes the root where there is none, adds nothing and still reseeds.
TEST_P(MerrowFill, WithoutBudgetAddsNothingButReseeds) {
  for (const int budget : {0, -1, -100}) {
    for (;;) {
      peer.ResetRoot();
      const std::time_t before = std::time(nullptr);
      srand(12345);
      peer.FillTree(budget);
      const int next = rand();
      if (std::time(nullptr) != before) {
        continue;
      }
      ASSERT_NE(peer.Root(), nullptr) << "budget " << budget;
      EXPECT_EQ(TreeText(), "C:()") << "budget " << budget;
      EXPECT_EQ(peer.Remaining(), budget);
      srand(static_cast<unsigned>(before));
      EXPECT_EQ(next, rand()) << "budget " << budget;
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edition, MerrowFill, testing::Values(Edition()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
