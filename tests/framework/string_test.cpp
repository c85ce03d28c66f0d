/*
 * Tests a copy-on-write string through its text, its reference count and the allocations it makes.
 * Copies share one block, and a change moves the changed string to storage of its own. Equal
 * c_str() pointers show that two strings share, and the counts show when sharing ends. The last
 * test fails one allocation after another to show that the error paths free what was taken.
 */
#include "framework/string.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "framework/exceptions.h"
#include "tests/support/allocation_failure.h"

namespace framework {
namespace {

std::string S(const String& text) {
  return std::string(text.View());
}

TEST(FrameworkString, EmptyTextHoldsNoStorage) {
  const long before = allocation::Count();
  const String empty;
  const String fromEmpty("");
  // The cast picks the const char* constructor; a null pointer counts as empty text.
  const String fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(allocation::Count(), before);
  EXPECT_TRUE(empty.IsEmpty() && fromEmpty.IsEmpty() && fromNull.IsEmpty());
  EXPECT_EQ(empty.RefCount(), 0);
  EXPECT_STREQ(empty.c_str(), "");
  EXPECT_EQ(empty.GetLength(), 0u);
}

TEST(FrameworkString, CopiesShareStorageUntilOneChanges) {
  String a("abc");
  String b = a;
  EXPECT_EQ(a.RefCount(), 2);
  EXPECT_EQ(a.c_str(), b.c_str());
  String c;
  c = b;
  EXPECT_EQ(a.RefCount(), 3);
  c = c;  // self-assignment keeps the text
  EXPECT_EQ(S(c), "abc");
  EXPECT_EQ(a.RefCount(), 3);
  // The move hands c's reference over, so the count stays 3: a, b and moved.
  String moved = std::move(c);
  EXPECT_EQ(a.RefCount(), 3);
  EXPECT_TRUE(c.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
  // Appending takes b off the shared block: a and moved remain on it (2), and b has its own (1).
  b += "d";
  EXPECT_EQ(S(b), "abcd");
  EXPECT_EQ(S(a), "abc");
  EXPECT_EQ(a.RefCount(), 2);
  EXPECT_EQ(b.RefCount(), 1);
  std::swap(a, b);
  EXPECT_EQ(S(a), "abcd");
  EXPECT_EQ(S(b), "abc");
  // After the swap b holds the block that moved still shares, hence 2.
  EXPECT_EQ(b.RefCount(), 2);
}

TEST(FrameworkString, ConcatenationMakesANewTextAndAppendingChangesThisOne) {
  const String head("ab");
  const String joined = head + "cd";
  EXPECT_EQ(S(joined), "abcd");
  EXPECT_EQ(S(head), "ab");
  EXPECT_EQ(S("x" + head), "xab");
  EXPECT_EQ(S(head + 'z'), "abz");
  EXPECT_EQ(S(head + String("!")), "ab!");
  // An empty side gives the other text, shared.
  EXPECT_EQ((head + String()).c_str(), head.c_str());
  EXPECT_EQ((String() + head).c_str(), head.c_str());

  String name;
  for (char c : std::string("kestle")) {
    name += c;
  }
  EXPECT_EQ(S(name), "kestle");
  // The source is the very text being replaced, so its characters must be copied before the old
  // storage goes.
  name += name;  // a text appended to itself
  EXPECT_EQ(S(name), "kestlekestle");
  name += static_cast<const char*>(nullptr);
  name += String();
  EXPECT_EQ(S(name), "kestlekestle");
}

TEST(FrameworkString, EqualityIsSameLengthAndSameBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {{"ab", "ab", true}, {"ab", "aB", false}, {"ab", "abc", false},
                        {"", "", true},     {"", "a", false},    {"\xE9", "\xE9", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(String(c.a) == String(c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(String(c.a) == c.b, c.equal) << c.a << " " << c.b;
  }
}

TEST(FrameworkString, FormatFollowsThePrintfRulesAndSizesTheTextFirst) {
  String text("old");
  const long before = allocation::Count();
  // Precision pads with zeros: %.2d turns 7 into 07, and %.3d turns 42 into 042.
  text.Format("%.2d:%.3d %s", 7, 42, "x");
  EXPECT_EQ(allocation::Count(), before + 1) << "one allocation of the exact size";
  EXPECT_EQ(S(text), "07:042 x");
  const String shared = text;
  text.Format("%s", "");
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(S(shared), "07:042 x");
  text.Format("%d%%", 100);
  EXPECT_EQ(S(text), "100%");
}

struct FailingCase {
  const char* what;
  void (*operation)();
};

// Each way of making storage raises OutOfMemory when the allocation fails, and leaves nothing behind.
TEST(FrameworkString, AllocationThatFailsRaisesOutOfMemory) {
  const FailingCase cases[] = {
      {"construction", [] { const String text("abc"); }},
      {"concatenation", [] { const String text = String("a") + "b"; }},
      {"appending",
       [] {
         String text("a");
         text += 'b';
       }},
      {"formatting",
       [] {
         String text;
         text.Format("%d", 12345);
       }},
  };
  for (const FailingCase& c : cases) {
    // An undisturbed run comes first, so that anything allocated once and kept is there before
    // live counts are compared.
    c.operation();
    // Fails the first allocation, then the second, and so on, until nth exceeds what the operation
    // makes. For an operation with two allocations, rounds 1 and 2 must raise, and round 3
    // completes and ends the loop.
    for (long nth = 1;; ++nth) {
      const long live = allocation::Live();
      allocation::FailNth failure(nth);
      bool raised = false;
      try {
        c.operation();
      } catch (const OutOfMemory&) {
        raised = true;
      }
      if (!failure.Failed()) {
        EXPECT_FALSE(raised) << c.what;
        break;
      }
      EXPECT_TRUE(raised) << c.what << " allocation " << nth;
      EXPECT_EQ(allocation::Live(), live) << c.what << " allocation " << nth;
    }
  }
}

}  // namespace
}  // namespace framework
