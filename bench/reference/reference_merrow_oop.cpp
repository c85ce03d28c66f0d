// REFERENCE PROGRAM, not an edition: the work of the Merrow object design written by hand, without the
// component library, to show what that work costs by itself, on an allocator of the library's kind. One
// object per entry, not zero-filled; a separate list object per list entry; names as shared counted
// texts, passed by value; every draw from the C library's rand, reseeded from the calendar clock on
// every fill; virtual AddEntry, AddNode and pre-order Find; the path built from the parent links.
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>

#include "bench/reference/reference_list.h"
#include "bench/reference/reference_pool.h"
#include "bench/reference/reference_run.h"
#include "bench/reference/reference_text.h"

// Not in an unnamed namespace: there the compiler would know every class derived from Entry and call
// AddEntry, AddNode and Find directly, while the design's calls are virtual.
namespace reference {

class ListEntry;

class Entry {
 public:
  Entry(Text name, ListEntry* parent) noexcept : name_(std::move(name)), parent_(parent) {}
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  virtual ~Entry() = default;

  static void* operator new(std::size_t size) { return pool::Allocate(size); }
  static void operator delete(void* storage, std::size_t size) noexcept { pool::Release(storage, size); }

  virtual Entry* Find(Text name) { return name_ == name ? this : nullptr; }
  // A leaf takes no children.
  virtual Entry* AddEntry(Text) { return nullptr; }
  virtual ListEntry* AddNode(Text) { return nullptr; }

  Text Path() const;

 protected:
  Text name_;
  ListEntry* parent_;
};

class ListEntry : public Entry {
 public:
  ListEntry(Text name, ListEntry* parent) : Entry(std::move(name), parent), list_(new List) {}
  ~ListEntry() override {
    for (int i = 0, count = list_->Count(); i < count; ++i) {
      delete static_cast<Entry*>(list_->Get(i));
    }
    delete list_;
  }

  Entry* Find(Text name) override {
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
  Entry* AddEntry(Text name) override { return Adopt(std::make_unique<Entry>(std::move(name), this)); }
  ListEntry* AddNode(Text name) override { return Adopt(std::make_unique<ListEntry>(std::move(name), this)); }

 private:
  template <class Child>
  Child* Adopt(std::unique_ptr<Child> child) {
    list_->Add(child.get());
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

  [[gnu::noipa]] void ResetRoot() { delete std::exchange(root_, nullptr); }
  [[gnu::noipa]] void FillTree(int count) {
    if (root_ == nullptr) {
      root_ = new ListEntry(Text("C:"), nullptr);
    }
    remaining_ = count;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    while (remaining_ > 0) {
      GrowLevel(root_, 1);
    }
  }
  [[gnu::noipa]] Text FindPath(Text name) const {
    const Entry* found = root_->Find(std::move(name));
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
        name.AppendInPlace(static_cast<char>('a' + std::rand() % 26));
      }
      if (std::rand() % (level * 10) > 0) {
        list->AddEntry(std::move(name));
      } else {
        GrowLevel(list->AddNode(std::move(name)), level + 1);
      }
      // Only the child that spends the last unit stops the level.
      if (remaining_ == 0) {
        return;
      }
    }
  }

  ListEntry* root_ = nullptr;
  int remaining_ = 0;
};

}  // namespace reference

int main() {
  return reference::RunReference<reference::Engine>("Reference (not an edition): Merrow object design");
}
