// Components, controls and the two controls the forms use: buttons and list boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "components/object.h"
#include "components/text.h"
#include "display/display.h"

class TComponent;

// A handler bound to an event; Sender is the component whose event it is.
using TNotifyEvent = std::function<void(TObject* Sender)>;

using TColor = std::uint32_t;  // 0xRRGGBB
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clWindow = 0xFFFFFF;
constexpr TColor clWindowText = 0x000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

struct TFont {
  String Name = "MS Sans Serif";
  int Height = -11;  // negative: character height in pixels
  TColor Color = clWindowText;
  int Charset = DEFAULT_CHARSET;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

// Owns the components created with it as their owner and destroys them, last created first, when it
// is destroyed.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* Owner);
  ~TComponent() override;

  // Runs before the destructor of the most derived class, while the whole object still stands; the
  // owner calls it for each component it destroys. An exception that leaves it goes to the
  // application's handling.
  virtual void BeforeDestruction() {}

  TComponent* Owner() const noexcept { return owner_; }
  int ComponentCount() const noexcept { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }

  String Name;

 protected:
  // Destroys the owned components now, last created first, each after its BeforeDestruction.
  void DestroyComponents() noexcept;

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component) noexcept;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
};

// A control placed in a window: geometry and caption are read when its window is realised.
class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  // Takes the control off the display.
  ~TControl() override;

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  String Caption;
  int TabOrder = 0;
  TFont Font;

  // The display's handle once the control's window is realised; kNoHandle before.
  display::Handle Handle() const noexcept { return handle_; }

 protected:
  friend class TForm;
  display::Handle handle_ = display::kNoHandle;
};

class TButton : public TControl {
 public:
  explicit TButton(TComponent* Owner);

  // Runs OnClick; an exception that leaves the handler goes to the application's handling.
  void Click();

  TNotifyEvent OnClick;
};

class TListBox;

// The lines of a list box. They are kept by the display, so the list box must have its window.
class TStrings {
 public:
  explicit TStrings(TListBox& owner) noexcept : owner_(owner) {}
  // Appends `line` as the new last line; raises Exception when the list box has no window yet, and
  // EOutOfMemory when there is no memory for the line.
  void Add(const String& line);
  void Clear();
  int Count() const noexcept { return count_; }

 private:
  TListBox& owner_;
  int count_ = 0;
};

// An unsorted list box: lines stay in the order added.
class TListBox : public TControl {
 public:
  explicit TListBox(TComponent* Owner);

  void Clear();
  // Paints pending changes at once; nothing is pending before the window exists.
  void Update();

  TStrings Items{*this};
  int ItemHeight = 16;
};
