// REFERENCE PROGRAM, not an edition: the work of the Kestle object design written by hand, without the
// application framework, to show what that work costs by itself. One object per entry from the C
// library's heap, its virtual table led by the root object's five slots; the child pointers in an array
// inside the list entry, growing to 4 and then doubling; names of the framework's kind, each appended
// letter forming a new text, and passed by value to every Find; every draw from the C library's rand,
// reseeded from the calendar clock on every fill; the path built from the parent links by concatenation.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <utility>

#include "bench/reference/reference_exact_text.h"
#include "bench/reference/reference_run.h"

// Not in an unnamed namespace: there the compiler would know every class derived from Entry and call
// AddEntry, AddNode and Find directly, while the design's calls are virtual.
namespace reference {

class Entry;

// The root object's slots come first in every entry's virtual table; the program never calls the four
// besides the destructor.
class RootObject {
 public:
  RootObject() = default;
  RootObject(const RootObject&) = delete;
  RootObject& operator=(const RootObject&) = delete;
  virtual const void* RuntimeClass() const { return nullptr; }
  virtual ~RootObject() = default;
  virtual void Serialize() {}
  virtual void AssertValid() const {}
  virtual void Dump() const {}
};

// The child pointers, held inside the list entry: their storage grows to 4 and then doubles.
class PointerArray {
 public:
  PointerArray() noexcept = default;
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;
  ~PointerArray() { ::operator delete(elements_); }

  int GetSize() const noexcept { return size_; }
  Entry* GetAt(int index) const noexcept { return elements_[index]; }
  void Add(Entry* element) {
    if (size_ == capacity_) {
      Grow();
    }
    elements_[size_++] = element;
  }

 private:
  void Grow() {
    const int capacity = capacity_ == 0 ? 4 : 2 * capacity_;
    auto* const elements =
        static_cast<Entry**>(::operator new(static_cast<std::size_t>(capacity) * sizeof(Entry*)));
    if (size_ != 0) {
      std::memcpy(elements, elements_, static_cast<std::size_t>(size_) * sizeof(Entry*));
    }
    ::operator delete(elements_);
    elements_ = elements;
    capacity_ = capacity;
  }

  Entry** elements_ = nullptr;
  int size_ = 0;
  int capacity_ = 0;
};

class ListEntry;

class Entry : public RootObject {
 public:
  Entry(const ExactText& name, ListEntry* parent) noexcept : name_(name), parent_(parent) {}

  virtual ExactText GetText() { return name_; }
  virtual Entry* Find(ExactText name) { return name_ == name ? this : nullptr; }
  // A leaf takes no children.
  virtual Entry* AddEntry(ExactText) { return nullptr; }
  virtual ListEntry* AddNode(ExactText) { return nullptr; }
  virtual Entry* GetEntry(int) { return nullptr; }

  ExactText Path() const;

 protected:
  ExactText name_;
  ListEntry* parent_;
};

class ListEntry : public Entry {
 public:
  using Entry::Entry;
  ~ListEntry() override {
    for (int index = 0; index < entries_.GetSize(); ++index) {
      delete entries_.GetAt(index);
    }
  }

  ExactText GetText() override { return name_ + " (LIST)"; }
  Entry* Find(ExactText name) override {
    if (name_ == name) {
      return this;
    }
    const int count = entries_.GetSize();
    for (int index = 0; index < count; ++index) {
      if (Entry* const found = entries_.GetAt(index)->Find(name)) {
        return found;
      }
    }
    return nullptr;
  }
  Entry* AddEntry(ExactText name) override { return Adopt(std::make_unique<Entry>(name, this)); }
  ListEntry* AddNode(ExactText name) override { return Adopt(std::make_unique<ListEntry>(name, this)); }
  Entry* GetEntry(int index) override {
    return index >= 0 && index < entries_.GetSize() ? entries_.GetAt(index) : nullptr;
  }

 private:
  template <class Child>
  Child* Adopt(std::unique_ptr<Child> child) {
    entries_.Add(child.get());
    return child.release();
  }

  PointerArray entries_;
};

ExactText Entry::Path() const {
  return parent_ == nullptr ? name_ : parent_->Path() + "\\" + name_;
}

class Engine {
 public:
  using Name = ExactText;

  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { delete root_; }

  [[gnu::noipa]] void ResetRoot() { delete std::exchange(root_, nullptr); }
  [[gnu::noipa]] void FillTree(int count) {
    if (root_ == nullptr) {
      root_ = new ListEntry(ExactText("C:"), nullptr);
    }
    remaining_ = count;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    while (remaining_ > 0) {
      GrowLevel(root_, 1);
    }
  }
  [[gnu::noipa]] ExactText FindPath(ExactText name) const {
    Entry* const found = root_->Find(std::move(name));
    return found != nullptr ? found->Path() : ExactText();
  }

 private:
  void GrowLevel(ListEntry* list, int level) {
    const int count = std::rand() % 25 + 1;
    for (int i = 1; i <= count; ++i) {
      --remaining_;
      const int length = std::rand() % 8 + 1;
      ExactText name;
      for (int letter = 0; letter < length; ++letter) {
        name += static_cast<char>('a' + std::rand() % 26);
      }
      if (std::rand() % (level * 10) >= 1) {
        list->AddEntry(name);
      } else {
        GrowLevel(list->AddNode(name), level + 1);
      }
      // Only exactly 0 ends the level.
      if (remaining_ == 0) {
        break;
      }
    }
  }

  ListEntry* root_ = nullptr;
  int remaining_ = 0;
};

}  // namespace reference

int main() {
  return reference::RunReference<reference::Engine>("Reference (not an edition): Kestle object design");
}
