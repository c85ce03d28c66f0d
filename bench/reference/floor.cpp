// REFERENCE PROGRAM, not an edition, and not a design that the editions may take: the floor. It grows,
// searches and releases the same random trees (the same draws in the same order, the object design's
// budget rule and pre-order search) in the cheapest layout C++ allows: every entry in one contiguous
// arena, its name inline as a zero-padded 8-byte word, its links as indexes. Releasing the tree empties
// the arena and keeps its storage for the next fill.
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/reference/reference_random.h"
#include "bench/reference/reference_run.h"

// Named, not unnamed, so that instruction counts can name the engine's phase functions.
namespace reference {

// A name of up to 8 characters, zero-padded: two names are equal when their words are, since
// no character is 0.
struct Word {
  Word() noexcept = default;
  explicit Word(std::string_view chars) noexcept {
    assert(chars.size() <= sizeof bits);
    std::memcpy(&bits, chars.data(), chars.size() <= sizeof bits ? chars.size() : sizeof bits);
  }
  std::string_view View() const noexcept {
    const auto* chars = reinterpret_cast<const char*>(&bits);
    return {chars, strnlen(chars, sizeof bits)};
  }
  std::uint64_t bits = 0;
};

constexpr std::uint32_t kNone = 0xffffffffu;

struct Entry {
  Word name;
  std::uint32_t parent;
  std::uint32_t first;  // kNone for a leaf
  std::uint32_t last;
  std::uint32_t next;
};

struct Path {
  std::string text;
  std::string_view View() const noexcept { return text; }
};

class Engine {
 public:
  using Name = Word;

  [[gnu::noipa]] void ResetRoot() {
    arena_.clear();
    arena_.push_back({Word("C:"), kNone, kNone, kNone, kNone});
  }
  [[gnu::noipa]] void FillTree(int count) {
    remaining_ = count;
    while (remaining_ > 0) {
      GrowLevel(0, 1);
    }
  }
  [[gnu::noipa]] Path FindPath(const Word& name) const {
    const std::uint32_t found = Find(name);
    Path path;
    if (found == kNone) {
      return path;
    }
    std::uint32_t chain[64];
    int depth = 0;
    for (std::uint32_t at = found; at != kNone && depth < 64; at = arena_[at].parent) {
      chain[depth++] = at;
    }
    while (depth > 0) {
      path.text += arena_[chain[--depth]].name.View();
      if (depth > 0) {
        path.text += '\\';
      }
    }
    return path;
  }

 private:
  std::uint32_t Add(std::uint32_t list, Word name) {
    const auto index = static_cast<std::uint32_t>(arena_.size());
    arena_.push_back({name, list, kNone, kNone, kNone});
    Entry& parent = arena_[list];
    if (parent.first == kNone) {
      parent.first = index;
    } else {
      arena_[parent.last].next = index;
    }
    parent.last = index;
    return index;
  }

  void GrowLevel(std::uint32_t list, int level) {
    const int children = random_(25) + 1;
    for (int i = 0; i < children; ++i) {
      const int length = random_(8) + 1;
      Word name;
      auto* chars = reinterpret_cast<char*>(&name.bits);
      for (int j = 0; j < length; ++j) {
        chars[j] = static_cast<char>(random_(26) + 97);
      }
      const bool sublist = random_(10 * level) == 0;
      const std::uint32_t child = Add(list, name);
      if (sublist) {
        // A list that is given children: its first link is set by its first Add.
        GrowLevel(child, level + 1);
      }
      --remaining_;
      if (remaining_ < 1) {
        return;
      }
    }
  }

  // Pre-order from the root, the root included, along the links.
  std::uint32_t Find(const Word& name) const {
    std::uint32_t at = 0;
    for (;;) {
      const Entry& entry = arena_[at];
      if (entry.name.bits == name.bits) {
        return at;
      }
      if (entry.first != kNone) {
        at = entry.first;
        continue;
      }
      while (arena_[at].next == kNone) {
        at = arena_[at].parent;
        if (at == kNone) {
          return kNone;
        }
      }
      at = arena_[at].next;
    }
  }

  reference::Random random_{reference::ClockSeed()};
  std::vector<Entry> arena_;
  int remaining_ = 0;
};

}  // namespace reference

int main() {
  return reference::RunReference<reference::Engine>("Reference (not an edition): the floor");
}
