// Forms: windows built from a form description, their parts bound to fields and their events to
// handlers by name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "components/controls.h"

class TForm;

// What a form class offers its description: the fields that receive the parts it names and the
// handlers its events may name. A description that names a handler the form does not offer, or a part
// whose class differs from its field's, fails to load with an error that names it.
class FormBinder {
 public:
  template <class C>
  void Part(std::string_view name, C*& field) {
    AddPart(name, [&field](TComponent* part) {
      field = dynamic_cast<C*>(part);
      return field != nullptr;
    });
  }
  void Handler(std::string_view name, TNotifyEvent handler);

  // Used by the form loader.
  struct PartSlot {
    std::string name;
    std::function<bool(TComponent*)> bind;
  };
  struct HandlerSlot {
    std::string name;
    TNotifyEvent handler;
  };
  const std::vector<PartSlot>& Parts() const noexcept { return parts_; }
  const std::vector<HandlerSlot>& Handlers() const noexcept { return handlers_; }

 private:
  void AddPart(std::string_view name, std::function<bool(TComponent*)> bind);
  std::vector<PartSlot> parts_;
  std::vector<HandlerSlot> handlers_;
};

class TForm : public TControl {
 public:
  // `className` names the form class, as its description names it.
  TForm(TComponent* Owner, std::string_view className);
  // Takes the window off the display, with its controls.
  ~TForm() override;

  const std::string& ClassName() const noexcept { return className_; }

  // Builds the parts from the registered description of this form's class (owned by the form), sets
  // every property it names, binds the parts to the published fields and the events to the published
  // handlers, and then creates the window. Raises Exception naming the description's file and line
  // and the first unknown class, property, value or handler, a part whose class does not fit its
  // field, or a published field that no part fills. Properties not named keep their defaults; parts
  // take the form's font unless they name their own Font properties.
  void Load();

  // Runs OnDestroy; an exception that leaves it goes to the application's handling.
  void BeforeDestruction() override;

  TColor Color = clBtnFace;
  int PixelsPerInch = 96;
  int TextHeight = 13;
  bool OldCreateOrder = false;
  TNotifyEvent OnDestroy;

 protected:
  // Offers the form's parts and handlers to its description.
  virtual void Publish(FormBinder& binder);

 private:
  void Realise();
  std::string className_;
};
