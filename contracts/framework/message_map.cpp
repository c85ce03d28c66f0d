/*
 * Finds and runs command handlers by walking from the most derived class's map along the `base`
 * links. The root map here has a null base, which ends the walk.
 */
#include "framework/message_map.h"

namespace framework {

namespace {

const MessageMap kCommandTargetMap{nullptr, {}};

}  // namespace

const MessageMap* CommandTarget::ClassMessageMap() noexcept {
  return &kCommandTargetMap;
}

const MessageMap* CommandTarget::GetMessageMap() const {
  return &kCommandTargetMap;
}

const MessageMapEntry* CommandTarget::FindEntry(UINT message, UINT code, UINT id) const {
  for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
    for (const MessageMapEntry& entry : map->entries) {
      if (entry.message == message && entry.code == code && entry.id == id) {
        return &entry;
      }
    }
  }
  return nullptr;
}

bool CommandTarget::OnCmdMsg(UINT id, UINT code) {
  const MessageMapEntry* const entry = FindEntry(WM_COMMAND, code, id);
  // An entry that carries only an icon handler counts as unhandled, so no null member pointer is
  // called.
  if (entry == nullptr || entry->handler == nullptr) {
    return false;
  }
  (this->*entry->handler)();
  return true;
}

}  // namespace framework
