// Message maps: each class that handles messages has a table of entries, each naming a message (for
// WM_COMMAND also the control id and the notification) and the member that handles it. Dispatch
// searches the class's own table first, then its base classes' tables. The tables are written with the
// Route... functions below:
//
//   const framework::MessageMap* CMyDialog::GetMessageMap() const {
//     static const framework::MessageMapEntry entries[] = {
//         framework::RoutePaint(&CMyDialog::OnPaint),
//         framework::RouteButtonClicked(1005, &CMyDialog::OnCreate)};
//     static const framework::MessageMap map{framework::Dialog::ClassMessageMap(), entries};
//     return &map;
//   }
#pragma once

#include <span>

#include "framework/root_object.h"
#include "system/messages.h"
#include "system/types.h"

namespace framework {

class CommandTarget;

using Handler = void (CommandTarget::*)();
using IconHandler = HICON (CommandTarget::*)();

struct MessageMapEntry {
  UINT message;
  UINT code;  // WM_COMMAND: the notification; else 0
  UINT id;    // WM_COMMAND: the control or command id; else 0
  Handler handler = nullptr;
  IconHandler iconHandler = nullptr;  // for messages answered with an icon
};

struct MessageMap {
  const MessageMap* base;
  std::span<const MessageMapEntry> entries;
};

template <class T>
MessageMapEntry RoutePaint(void (T::*handler)()) {
  return {WM_PAINT, 0, 0, static_cast<Handler>(handler)};
}

template <class T>
MessageMapEntry RouteQueryDragIcon(HICON (T::*handler)()) {
  return {WM_QUERYDRAGICON, 0, 0, nullptr, static_cast<IconHandler>(handler)};
}

template <class T>
MessageMapEntry RouteCommand(UINT id, UINT code, void (T::*handler)()) {
  return {WM_COMMAND, code, id, static_cast<Handler>(handler)};
}

template <class T>
MessageMapEntry RouteButtonClicked(UINT id, void (T::*handler)()) {
  return RouteCommand(id, BN_CLICKED, handler);
}

// The base of every class that takes commands.
class CommandTarget : public RootObject {
 public:
  // Runs the handler that this target's maps give for the command; whether there was one.
  virtual bool OnCmdMsg(UINT id, UINT code);

  // This class's own map: the base of a derived class's map.
  static const MessageMap* ClassMessageMap() noexcept;

 protected:
  virtual const MessageMap* GetMessageMap() const;
  // The first entry for the message in this target's maps, the most derived class's first; or none.
  const MessageMapEntry* FindEntry(UINT message, UINT code, UINT id) const;
};

}  // namespace framework
