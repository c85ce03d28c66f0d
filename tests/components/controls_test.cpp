/*
 * Checks the order in which components are destroyed, by having TRecorder objects write into one
 * shared journal that is then compared as a whole. Each test clears the journal first and frees
 * only the root, since components with an owner are destroyed by it.
 */
#include "components/controls.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "components/application.h"

namespace {

std::vector<std::string> journal;

// Writes its life into the journal: BeforeDestruction while whole, then its destructor (whose body
// runs before the owned components go).
class TRecorder : public TComponent {
 public:
  TRecorder(TComponent* Owner, std::string name, bool failBefore = false)
      : TComponent(Owner), name_(std::move(name)), failBefore_(failBefore) {}
  ~TRecorder() override { journal.push_back("destroy " + name_); }
  void BeforeDestruction() override {
    // Written before the throw, so that a refused destruction still leaves its entry.
    journal.push_back("before " + name_);
    if (failBefore_) {
      throw std::runtime_error("refused by " + name_);
    }
  }

 private:
  std::string name_;
  bool failBefore_;
};

TEST(Component, OwnerDestroysItsComponentsLastCreatedFirst) {
  journal.clear();
  auto* const owner = new TRecorder(nullptr, "owner");
  new TRecorder(owner, "a");
  auto* const b = new TRecorder(owner, "b");
  new TRecorder(b, "b1");
  new TRecorder(owner, "c");
  auto* const d = new TRecorder(owner, "d");
  // Only direct components count: a, b, c and d, but not b1, which belongs to b.
  EXPECT_EQ(owner->ComponentCount(), 4);
  Free(d);
  EXPECT_EQ(owner->ComponentCount(), 3) << "a component leaves its owner when freed alone";
  // Drops the entries of d, so that the journal below holds the owner's destruction alone.
  journal.clear();
  Free(owner);
  // The owner's destructor body writes first, then its components go from c back to a. b1 goes
  // within the destruction of b, before a is reached.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"destroy owner", "before c", "destroy c", "before b", "destroy b",
                                      "before b1", "destroy b1", "before a", "destroy a"}));
}

TEST(Component, AFailingBeforeDestructionIsShownAndDestructionGoesOn) {
  journal.clear();
  const String savedTitle = Application->Title;
  // With no display in place the error goes to standard error, headed by this title.
  Application->Title = "T";
  auto* const owner = new TRecorder(nullptr, "owner");
  new TRecorder(owner, "a");
  // Created last and so destroyed first: the entries for a can only follow if destruction went on
  // after the exception.
  new TRecorder(owner, "b", true);
  ::testing::internal::CaptureStderr();
  Free(owner);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "T: refused by b.\n");
  Application->Title = savedTitle;
  EXPECT_EQ(journal,
            (std::vector<std::string>{"destroy owner", "before b", "destroy b", "before a", "destroy a"}));
}

}  // namespace
