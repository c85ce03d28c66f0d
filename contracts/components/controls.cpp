#include "components/controls.h"

#include <algorithm>
#include <new>

#include "components/application.h"
#include "components/exceptions.h"

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
  if (owner_ != nullptr) {
    owner_->Insert(this);
  }
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) {
    owner_->Remove(this);
  }
}

void TComponent::DestroyComponents() noexcept {
  while (!components_.empty()) {
    TComponent* const last = components_.back();
    try {
      last->BeforeDestruction();
    } catch (...) {
      Application->HandleException(last);
    }
    // Its destructor takes it out of components_.
    Free(last);
  }
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
}

void TComponent::Remove(TComponent* component) noexcept {
  // Components mostly go last created first, so the search starts at the end.
  const auto found = std::find(components_.rbegin(), components_.rend(), component);
  if (found != components_.rend()) {
    components_.erase(std::next(found).base());
  }
}

TControl::~TControl() {
  if (handle_ != display::kNoHandle && Application->Initialized()) {
    Application->Display().destroy(handle_);
  }
}

TButton::TButton(TComponent* Owner) : TControl(Owner) {
  Width = 75;
  Height = 25;
}

void TButton::Click() {
  try {
    if (OnClick) {
      OnClick(this);
    }
  } catch (...) {
    Application->HandleException(this);
  }
  // Back to the message loop: the memory of what the handler released goes back to the system.
  components::memory::ReturnSpareChunks();
}

void TStrings::Add(const String& line) {
  if (owner_.Handle() == display::kNoHandle) {
    throw Exception("list box " + owner_.Name + " has no window yet");
  }
  try {
    Application->Display().addLine(owner_.Handle(), line.View());
  } catch (const std::bad_alloc&) {
    // The display keeps the line in memory of its own; running out of it is the library's error too.
    throw EOutOfMemory();
  }
  ++count_;
}

void TStrings::Clear() {
  if (owner_.Handle() != display::kNoHandle) {
    Application->Display().clearLines(owner_.Handle());
  }
  count_ = 0;
}

TListBox::TListBox(TComponent* Owner) : TControl(Owner) {
  Width = 121;
  Height = 97;
}

void TListBox::Clear() {
  Items.Clear();
}

void TListBox::Update() {
  if (Handle() != display::kNoHandle) {
    Application->Display().updateNow(Handle());
  }
}
