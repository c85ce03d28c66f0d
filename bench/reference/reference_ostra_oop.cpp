// REFERENCE PROGRAM, not an edition: the work of the object design written by hand, without the
// component library, to show what that work costs by itself, on an allocator of the library's kind.
// Zero-filled objects, one per entry; a separate list object per list entry; names as shared counted texts;
// virtual AddEntry, AddNode and pre-order Find; the path built from the parent links.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "bench/reference/reference_list.h"
#include "bench/reference/reference_pool.h"
#include "bench/reference/reference_random.h"
#include "bench/reference/reference_run.h"
#include "bench/reference/reference_text.h"

// Not in an unnamed namespace: there the compiler would know every class derived from Entry and call
// AddEntry, AddNode and Find directly, while the design's calls are virtual.
namespace reference {

class ListEntry;

class Entry {
 public:
  explicit Entry(const Text& name) : name_(name) {}
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  virtual ~Entry() = default;

  static void* operator new(std::size_t size) {
    void* const storage = pool::Allocate(size);
    std::memset(storage, 0, size);
    return storage;
  }
  static void operator delete(void* storage, std::size_t size) noexcept { pool::Release(storage, size); }

  virtual Entry* Find(const Text& name) { return name_ == name ? this : nullptr; }
  virtual Entry* AddEntry(const Text&) { throw std::logic_error("a leaf takes no children"); }
  virtual ListEntry* AddNode(const Text&) { throw std::logic_error("a leaf takes no children"); }

  Text Path() const;

 protected:
  friend class ListEntry;
  Text name_;
  ListEntry* parent_ = nullptr;
};

class ListEntry : public Entry {
 public:
  explicit ListEntry(const Text& name) : Entry(name), list_(new List) {}
  ~ListEntry() override {
    for (int i = 0, count = list_->Count(); i < count; ++i) {
      delete static_cast<Entry*>(list_->Get(i));
    }
    delete list_;
  }

  Entry* Find(const Text& name) override {
    if (name_ == name) {
      return this;
    }
    for (int i = 0, count = list_->Count(); i < count; ++i) {
      if (Entry* found = static_cast<Entry*>(list_->Get(i))->Find(name)) {
        return found;
      }
    }
    return nullptr;
  }
  Entry* AddEntry(const Text& name) override { return Adopt(std::make_unique<Entry>(name)); }
  ListEntry* AddNode(const Text& name) override { return Adopt(std::make_unique<ListEntry>(name)); }

 private:
  template <class Child>
  Child* Adopt(std::unique_ptr<Child> child) {
    list_->Add(child.get());
    child->parent_ = this;
    return child.release();
  }

  List* list_;
};

Text Entry::Path() const {
  return parent_ == nullptr ? name_ : Text::Joined(parent_->Path(), name_);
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
    root_ = new ListEntry(Text("C:"));
  }
  [[gnu::noipa]] void FillTree(int count) {
    remaining_ = count;
    while (remaining_ > 0) {
      GrowLevel(root_, 1);
    }
  }
  [[gnu::noipa]] Text FindPath(const Text& name) const {
    const Entry* found = root_->Find(name);
    return found != nullptr ? found->Path() : Text();
  }

 private:
  void GrowLevel(ListEntry* list, int level) {
    const int children = random_(25) + 1;
    for (int i = 0; i < children; ++i) {
      const int length = random_(8) + 1;
      Text name = Text::WithRoom(static_cast<std::size_t>(length));
      for (int j = 0; j < length; ++j) {
        name.AppendInPlace(static_cast<char>(random_(26) + 97));
      }
      if (random_(10 * level) >= 1) {
        list->AddEntry(name);
      } else {
        GrowLevel(list->AddNode(name), level + 1);
      }
      --remaining_;
      if (remaining_ < 1) {
        return;
      }
    }
  }

  reference::Random random_{reference::ClockSeed()};
  ListEntry* root_ = nullptr;
  int remaining_ = 0;
};

}  // namespace reference

int main() {
  return reference::RunReference<reference::Engine>("Reference (not an edition): Ostra object design");
}
