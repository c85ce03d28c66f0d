// REFERENCE PROGRAM, not an edition: the work of the Merrow plain design written by hand, without the
// component library, to show what that work costs by itself, on an allocator of the library's kind.
// Records told apart by a flag, not zero-filled, a leaf without a virtual table; a separate list object
// per list entry; names as shared counted texts, passed by value; every draw from the C library's rand,
// reseeded from the calendar clock on every fill; the search that tests a list's own children before it
// enters any sub-list, and the path built from the parent links after it.
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>

#include "bench/reference/reference_list.h"
#include "bench/reference/reference_pool.h"
#include "bench/reference/reference_run.h"
#include "bench/reference/reference_text.h"

namespace reference {

struct ListEntry;

struct Entry {
  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  static void* operator new(std::size_t size) { return pool::Allocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept { pool::Release(storage, size); }

  Text Path() const;

  bool isList = false;
  Text name;
  ListEntry* parent = nullptr;
};

void Destroy(Entry* entry) noexcept;

// The one virtual operation of the design: a list's destructor.
struct ListEntry : Entry {
  ListEntry() : list(new List) { isList = true; }
  virtual ~ListEntry() {
    for (int i = 0, count = list->Count(); i < count; ++i) {
      Destroy(static_cast<Entry*>(list->Get(i)));
    }
    delete list;
  }

  List* list;
};

void Destroy(Entry* entry) noexcept {
  if (entry->isList) {
    delete static_cast<ListEntry*>(entry);
  } else {
    delete entry;
  }
}

struct EntryDeleter {
  void operator()(Entry* entry) const noexcept { Destroy(entry); }
};

Text Entry::Path() const {
  return parent == nullptr ? name : Text::Joined(parent->Path(), name);
}

Entry* ChildAt(const ListEntry* list, int index) {
  return static_cast<Entry*>(list->list->Get(index));
}

class Engine {
 public:
  using Name = Text;

  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { delete root_; }

  [[gnu::noipa]] void ResetRoot() {
    delete std::exchange(root_, nullptr);
    root_ = new ListEntry;
    root_->name = Text("C:");
  }
  [[gnu::noipa]] void FillTree(int count) {
    remaining_ = count;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    while (remaining_ > 0) {
      GrowLevel(root_, 1);
    }
  }
  [[gnu::noipa]] Text FindPath(Text name) const {
    const Entry* found = FindEntry(root_, std::move(name));
    return found != nullptr ? found->Path() : Text();
  }

 private:
  void GrowLevel(ListEntry* list, int level) {
    const int children = std::rand() % 25 + 1;
    for (int i = 0; i < children; ++i) {
      --remaining_;
      const int length = std::rand() % 8 + 1;
      Text name = Text::WithRoom(static_cast<std::size_t>(length));
      for (int j = 0; j < length; ++j) {
        name.AppendInPlace(static_cast<char>(std::rand() % 26 + 97));
      }
      std::unique_ptr<Entry, EntryDeleter> child;
      if (std::rand() % (level * 10) > 0) {
        child.reset(new Entry);
      } else {
        auto* const sublist = new ListEntry;
        child.reset(sublist);
        GrowLevel(sublist, level + 1);
      }
      child->name = std::move(name);
      list->list->Add(child.get());
      child.release()->parent = list;
      if (remaining_ <= 0) {
        return;
      }
    }
  }

  static const Entry* FindEntry(const ListEntry* list, Text name) {
    const int count = list->list->Count();
    for (int i = 0; i < count; ++i) {
      const Entry* child = ChildAt(list, i);
      if (child->name == name) {
        return child;
      }
    }
    for (int i = 0; i < count; ++i) {
      const Entry* child = ChildAt(list, i);
      if (child->isList) {
        if (const Entry* found = FindEntry(static_cast<const ListEntry*>(child), name)) {
          return found;
        }
      }
    }
    return nullptr;
  }

  ListEntry* root_ = nullptr;
  int remaining_ = 0;
};

}  // namespace reference

int main() {
  return reference::RunReference<reference::Engine>("Reference (not an edition): Merrow plain design");
}
