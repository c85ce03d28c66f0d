/*
 * Checks how String shares, grows, joins and compares its storage, and what it holds after a
 * failed allocation. Sharing is observed from outside: holders of one storage return the same
 * c_str() address and report the same RefCount. Cost is measured as the change in
 * allocation::Count() around an operation, and release as allocation::Live() coming back to its
 * earlier value. Both counters run across tests, so they are compared as differences and not as
 * absolute numbers.
 */
#include "components/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "components/exceptions.h"
#include "tests/support/allocation_failure.h"

namespace {

// Allocations that `make` performs.
long AllocationsOf(const std::function<void()>& make) {
  // The parameter is built before this reading, so wrapping a lambda in a std::function stays out
  // of the result.
  const long before = allocation::Count();
  make();
  return allocation::Count() - before;
}

TEST(TextSharing, EmptyTextsHoldNoStorage) {
  const long before = allocation::Count();
  const String none;
  const String literal("");
  const String null_pointer(static_cast<const char*>(nullptr));
  // A length of zero wins over the characters given: the text is empty and takes no storage.
  const String counted("abc", 0);
  const String viewed{std::string_view()};
  const String sum = none + literal;
  EXPECT_EQ(allocation::Count(), before);
  for (const String* text : {&none, &literal, &null_pointer, &counted, &viewed, &sum}) {
    EXPECT_TRUE(text->IsEmpty());
    EXPECT_EQ(text->Length(), 0u);
    // Zero holders marks a text without storage; c_str() must still point at a terminated empty
    // string.
    EXPECT_EQ(text->RefCount(), 0);
    EXPECT_STREQ(text->c_str(), "");
  }
}

TEST(TextSharing, CopyAndAssignmentCount) {
  String a("abc");
  EXPECT_EQ(a.RefCount(), 1);
  {
    String b(a);
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(b.RefCount(), 2);
    EXPECT_EQ(b.c_str(), a.c_str());
    String c;
    c = b;
    EXPECT_EQ(a.RefCount(), 3);
    EXPECT_EQ(c.c_str(), a.c_str());
    // Assigning over c gives up its hold on "abc", taking that count from 3 to 2, while "other"
    // arrives with a single holder.
    c = String("other");
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(c.RefCount(), 1);
  }
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(a.View(), "abc");
}

TEST(TextSharing, MoveCount) {
  String a("abc");
  const char* const storage = a.c_str();
  String b(std::move(a));
  EXPECT_EQ(b.RefCount(), 1);
  EXPECT_EQ(b.c_str(), storage);
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty

  String c("xyz");
  String d(c);
  EXPECT_EQ(c.RefCount(), 2);
  // Before this, c and d hold "xyz" together. The move drops d's hold, 2 to 1, and hands over the
  // storage that began in a, whose count stays 1 because no second holder appears.
  d = std::move(b);
  EXPECT_EQ(c.RefCount(), 1);
  EXPECT_EQ(d.RefCount(), 1);
  EXPECT_EQ(d.c_str(), storage);
  EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move)
}

TEST(TextSharing, SwapCount) {
  String a("abc");
  String shared(a);
  String b("de");
  const char* const a_storage = a.c_str();
  const char* const b_storage = b.c_str();
  // Counts belong to the storage and travel with it: "abc" is still held twice, now by b and
  // shared, and "de" once, by a.
  std::swap(a, b);
  EXPECT_EQ(a.c_str(), b_storage);
  EXPECT_EQ(b.c_str(), a_storage);
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(b.RefCount(), 2);
  EXPECT_EQ(shared.RefCount(), 2);
}

TEST(TextSharing, SelfAssignmentKeepsTheText) {
  String a("abc");
  String& alias = a;
  // The text has one holder, so an assignment that released the left side before taking the right
  // would destroy the characters it is about to keep.
  a = alias;
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(a.View(), "abc");
  a = std::move(alias);
  EXPECT_EQ(a.RefCount(), 1);
  EXPECT_EQ(a.View(), "abc");
}

TEST(TextSharing, LastHolderReleasesTheStorage) {
  const long live = allocation::Live();
  {
    String a("abc");
    String b(a);
    String c;
    c = b;
    // Three holders, one storage: the live total rises by one, not three.
    EXPECT_EQ(allocation::Live(), live + 1);
  }
  EXPECT_EQ(allocation::Live(), live);
}

TEST(TextStorage, EveryNonEmptyTextIsOneAllocation) {
  const String head("head");
  const String tail("tail");
  const std::pair<const char*, std::function<String()>> cases[] = {
      {"literal", [] { return String("abc"); }},
      {"counted", [] { return String("abcdef", 4); }},
      {"view", [] { return String(std::string_view("a long text, longer than the smallest storage")); }},
      {"code", [] { return String::FromCode(97); }},
      {"sum", [&] { return head + tail; }},
      {"text and literal", [&] { return head + "\\"; }},
      {"literal and text", [&] { return "Search a: " + tail; }},
  };
  for (const auto& [name, make] : cases) {
    String made;
    // `made` starts empty and receives the result by move, so the single allocation counted is the
    // text's own. For the joins this also means that the literal side is not first turned into a
    // text with storage.
    EXPECT_EQ(AllocationsOf([&] { made = make(); }), 1) << name;
    EXPECT_EQ(made.RefCount(), 1) << name;
  }
}

TEST(TextStorage, NamesBuiltByLettersStayInTheirFirstAllocation) {
  // The first letter allocates and the next seven must fit beside it, so a new text has room for
  // at least 8 characters and the terminator.
  for (int length = 1; length <= 8; ++length) {
    String name;
    std::string expected;
    const long allocations = AllocationsOf([&] {
      for (int i = 0; i < length; ++i) {
        name += static_cast<char>('a' + i);
        expected += static_cast<char>('a' + i);
      }
    });
    EXPECT_EQ(allocations, 1) << length;
    EXPECT_EQ(name.View(), expected);
    EXPECT_EQ(name.c_str()[length], '\0');
  }
}

TEST(TextStorage, UnsharedTextAppendsInPlace) {
  const String tail("fg");
  String text("ab");
  const char* const storage = text.c_str();
  // The four appends take the text from 2 to 8 characters: "abc", "abcde", "abcdefg", "abcdefgh".
  // With a single holder and enough room, none may allocate or move the storage.
  EXPECT_EQ(AllocationsOf([&] {
              text += 'c';
              text += "de";
              text += tail;
              text += std::string_view("h");
            }),
            0);
  EXPECT_EQ(text.c_str(), storage);
  EXPECT_EQ(text.View(), "abcdefgh");
}

TEST(TextStorage, GrowingIsGeometric) {
  String text;
  std::string expected;
  const long allocations = AllocationsOf([&] {
    for (int i = 0; i < 100000; ++i) {
      text += static_cast<char>('a' + i % 26);
    }
  });
  // The expected text is built outside the measured call, which keeps std::string's own growth out
  // of the count.
  for (int i = 0; i < 100000; ++i) {
    expected += static_cast<char>('a' + i % 26);
  }
  EXPECT_EQ(text.View(), expected);
  // Doubling from 8 characters passes 100000 after 14 steps, at 131072, so 20 leaves some margin;
  // growth by a fixed amount would need far more.
  EXPECT_LE(allocations, 20);
  EXPECT_EQ(text.RefCount(), 1);
}

TEST(TextStorage, AppendingToItselfReadsTheOldCharacters) {
  String text("abc");
  // Source and target are the same characters, so the length to copy must be taken before the
  // append changes it: 3 characters become 6.
  text += text;
  EXPECT_EQ(text.View(), "abcabc");
  String grown("0123456789abcdef");
  // The view points into the storage being appended to. If 32 characters need a larger storage,
  // the old one has to outlive the copy, or the view would dangle.
  grown += grown.View();
  EXPECT_EQ(grown.View(), "0123456789abcdef0123456789abcdef");
}

TEST(TextCopyOnWrite, AppendingToASharedTextLeavesTheOtherHolders) {
  const std::pair<const char*, std::function<void(String&)>> appends[] = {
      {"character", [](String& s) { s += 'd'; }},
      {"literal", [](String& s) { s += "d"; }},
      {"text", [](String& s) { s += String("d"); }},
  };
  for (const auto& [name, append] : appends) {
    String original("abc");
    String copy(original);
    // The copy holds the original's storage until now. The append must give it storage of its own
    // first, leaving each text with one holder.
    append(copy);
    EXPECT_EQ(original.View(), "abc") << name;
    EXPECT_EQ(copy.View(), "abcd") << name;
    EXPECT_EQ(original.RefCount(), 1) << name;
    EXPECT_EQ(copy.RefCount(), 1) << name;
    EXPECT_NE(original.c_str(), copy.c_str()) << name;
  }
}

TEST(TextCopyOnWrite, AppendingNothingChangesNothing) {
  String original("abc");
  String copy(original);
  // An append of nothing must not separate the holders: the address stays common and the count
  // stays 2.
  copy += "";
  copy += String();
  EXPECT_EQ(copy.c_str(), original.c_str());
  EXPECT_EQ(original.RefCount(), 2);
}

TEST(TextConcatenation, MakesANewTextAndLeavesItsSides) {
  const String head("C:");
  const String tail("abc");
  const String sum = head + tail;
  EXPECT_EQ(sum.View(), "C:abc");
  EXPECT_EQ(head.View(), "C:");
  EXPECT_EQ(tail.View(), "abc");
  EXPECT_EQ(head.RefCount(), 1);
  EXPECT_EQ(tail.RefCount(), 1);
  EXPECT_EQ(("x" + tail).View(), "xabc");
  EXPECT_EQ((head + "\\").View(), "C:\\");
  EXPECT_EQ((head + "\\" + tail).View(), "C:\\abc");
}

TEST(TextConcatenation, AnEmptySideSharesTheOther) {
  const String text("abc");
  const String empty;
  const String left = empty + text;
  const String right = text + empty;
  EXPECT_EQ(left.c_str(), text.c_str());
  EXPECT_EQ(right.c_str(), text.c_str());
  // The holders are text, left and right; neither join made new storage.
  EXPECT_EQ(text.RefCount(), 3);
}

TEST(TextConcatenation, AnUnsharedTemporaryHeadLendsItsStorage) {
  String path("C:");
  const char* const storage = path.c_str();
  const String name("abc");
  // The moved head has one holder and room for the 6 characters of the result, so both joins
  // append to it and the address of "C:" survives into the result.
  const String joined = std::move(path) + "\\" + name;
  EXPECT_EQ(joined.View(), "C:\\abc");
  EXPECT_EQ(joined.c_str(), storage);

  // A shared head is copied: its other holder keeps its text.
  const String root("C:");
  String shared(root);
  // Moving from a text does not make its storage exclusive: root still holds it, so the join has
  // to build new storage.
  const String other = std::move(shared) + "\\";
  EXPECT_EQ(root.View(), "C:");
  EXPECT_EQ(other.View(), "C:\\");
  EXPECT_NE(other.c_str(), root.c_str());
}

TEST(TextEquality, IsExact) {
  struct Case {
    String a;
    String b;
    bool equal;
  };
  // Texts with a NUL inside are given their length, because a plain literal would end at the NUL.
  // The pair "a\0" and "a" differs in length alone, so padding a short text with zeros is not
  // enough to compare it.
  const Case cases[] = {
      {"abc", "abc", true},
      {"abc", "abd", false},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
      {"a", "A", false},
      {String("a\0b", 3), String("a\0b", 3), true},
      {"axve", "axve", true},
      {String("a\0b", 3), String("a\0c", 3), false},
      {String("a\0", 2), "a", false},
      // Up to 8 characters compare as one word, longer texts character by character: each side of
      // that line, a difference in the first and in the last character.
      {"abcdefgh", "abcdefgh", true},
      {"abcdefgh", "abcdefgx", false},
      {"xbcdefgh", "abcdefgh", false},
      {"abcdefghi", "abcdefghi", true},
      {"abcdefghi", "abcdefghx", false},
      {"abcdefghi", "xbcdefghi", false},
      {"abcdefghijklmnopq", "abcdefghijklmnopx", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << '"' << c.a.View() << "\" == \"" << c.b.View() << '"';
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
  // Both names share one storage here, unlike the table's pairs, which are built separately.
  const String text("shared");
  const String copy(text);
  EXPECT_TRUE(text == copy);
}

TEST(TextCharacters, FromCodeAndIndexing) {
  for (const int code : {0, 1, 97, 122, 127, 128, 255}) {
    const String text = String::FromCode(code);
    ASSERT_EQ(text.Length(), 1u) << code;
    // Plain char may be signed, in which case code 128 would read as -128; the cast compares the
    // byte itself. Code 0 still makes a text of length 1, not an empty one.
    EXPECT_EQ(static_cast<unsigned char>(text[0]), code);
    EXPECT_EQ(text.c_str()[1], '\0');
  }
  const String word("vantrel");
  EXPECT_EQ(word[0], 'v');
  EXPECT_EQ(word[6], 'l');
  EXPECT_EQ(word.Length(), 7u);
}

TEST(TextOutOfMemory, EveryAllocationRaisesEOutOfMemoryAndLeaksNothing) {
  const String shared("shared");
  const String tail("tail");
  const std::pair<const char*, std::function<void()>> sites[] = {
      {"literal", [] { String text("abc"); }},
      {"code", [] { String text = String::FromCode(65); }},
      {"first letter",
       [] {
         String name;
         name += 'a';
       }},
      {"growth",
       [] {
         String text;
         // 200 letters go well past a new text's first storage, so failures are met in later
         // growth steps as well as in the first allocation.
         for (int i = 0; i < 200; ++i) {
           text += 'x';
         }
       }},
      {"copy on write",
       [&] {
         // Copying only adds a holder; it is the append that needs memory.
         String copy(shared);
         copy += 'x';
       }},
      {"sum", [&] { String sum = shared + tail; }},
      {"text and literal", [&] { String sum = shared + "\\"; }},
      {"literal and text", [&] { String sum = "Search a: " + tail; }},
      {"temporary head", [&] { String sum = String("C:") + "\\" + tail + "\\" + shared; }},
  };
  for (const auto& [name, operation] : sites) {
    EXPECT_GE(allocation::FailEachAllocation(operation), 1) << name;
  }
  // A count of 1 shows that no failed operation left a hold on the captured text behind.
  EXPECT_EQ(shared.RefCount(), 1);
  EXPECT_EQ(shared.View(), "shared");
}

TEST(TextOutOfMemory, AFailedAppendLeavesTheText) {
  // Appends that fit in place need no memory; the first that needs it fails.
  String text("a");
  std::string expected("a");
  bool raised = false;
  for (int i = 0; i < 1000 && !raised; ++i) {
    try {
      // Made anew for each append and gone before `expected` grows, so the failure can hit the
      // append but not std::string.
      const allocation::FailNth failure(1);
      text += 'x';
    } catch (const EOutOfMemory&) {
      raised = true;
    }
    if (!raised) {
      expected += 'x';
    }
  }
  EXPECT_TRUE(raised);
  // More than 8 characters means that appends which fit in place went through although the next
  // allocation was set to fail.
  EXPECT_GT(expected.size(), 8u);
  EXPECT_EQ(text.View(), expected);

  String original("abc");
  String copy(original);
  {
    allocation::FailNth failure(1);
    EXPECT_THROW(copy += 'x', EOutOfMemory);
  }
  EXPECT_EQ(copy.View(), "abc");
  // The failure comes while the append is making its own storage, so the copy must still share the
  // original's: had it let go first, the count would be 1.
  EXPECT_EQ(original.RefCount(), 2);
}

}  // namespace
