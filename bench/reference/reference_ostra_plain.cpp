// REFERENCE PROGRAM, not an edition: the work of the plain design written by hand, without the
// component library, to show what that work costs by itself, on an allocator of the library's kind.
// Zero-filled records, one per entry, told apart by a flag; a separate list object per list entry; names as
// shared counted texts; the search that tests a list's own children before it enters any sub-list.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "bench/reference/reference_list.h"
#include "bench/reference/reference_pool.h"
#include "bench/reference/reference_random.h"
#include "bench/reference/reference_run.h"
#include "bench/reference/reference_text.h"

// Not in an unnamed namespace: there the compiler would know every class derived from Entry and call
// the destructors directly, while the design releases each entry through its virtual destructor.
namespace reference {

// Released through the virtual destructor, as every object of the component library is.
struct Entry {
  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  virtual ~Entry() = default;

  static void* operator new(std::size_t size) {
    void* const storage = pool::Allocate(size);
    std::memset(storage, 0, size);
    return storage;
  }
  static void operator delete(void* storage, std::size_t size) noexcept { pool::Release(storage, size); }

  bool isList = false;
  Text name;
};

struct ListEntry : Entry {
  ListEntry() : list(new List) { isList = true; }
  ~ListEntry() override {
    for (int i = 0, count = list->Count(); i < count; ++i) {
      delete static_cast<Entry*>(list->Get(i));
    }
    delete list;
  }

  List* list;
};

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
    while (remaining_ > 0) {
      GrowLevel(root_, 1);
    }
  }
  [[gnu::noipa]] Text FindPath(const Text& name) const { return FindIn(root_, name); }

 private:
  void GrowLevel(ListEntry* list, int level) {
    const int children = random_(25) + 1;
    for (int i = 0; i < children; ++i) {
      --remaining_;
      const int length = random_(8) + 1;
      Text name = Text::WithRoom(static_cast<std::size_t>(length));
      for (int j = 0; j < length; ++j) {
        name.AppendInPlace(static_cast<char>(random_(26) + 97));
      }
      std::unique_ptr<Entry> child;
      if (random_(10 * level) >= 1) {
        child = std::make_unique<Entry>();
      } else {
        auto sublist = std::make_unique<ListEntry>();
        GrowLevel(sublist.get(), level + 1);
        child = std::move(sublist);
      }
      child->name = std::move(name);
      list->list->Add(child.get());
      child.release();
      if (remaining_ <= 0) {
        return;
      }
    }
  }

  static Text FindIn(const ListEntry* list, const Text& name) {
    Text result;
    const int count = list->list->Count();
    for (int i = 0; i < count; ++i) {
      const Entry* child = ChildAt(list, i);
      if (child->name == name) {
        result = child->name;
        break;
      }
    }
    if (result.IsEmpty()) {
      for (int i = 0; i < count; ++i) {
        const Entry* child = ChildAt(list, i);
        if (child->isList) {
          result = FindIn(static_cast<const ListEntry*>(child), name);
          if (!result.IsEmpty()) {
            break;
          }
        }
      }
    }
    return result.IsEmpty() ? result : Text::Joined(list->name, result);
  }

  reference::Random random_{reference::ClockSeed()};
  ListEntry* root_ = nullptr;
  int remaining_ = 0;
};

}  // namespace reference

int main() {
  return reference::RunReference<reference::Engine>("Reference (not an edition): Ostra plain design");
}
