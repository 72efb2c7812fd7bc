/*
 * Resolves a message to its row by following base links from the virtual GetMessageMap's table, so
 * a derived row hides its base's.
 */
#include "app/win32/message_map.hpp"

namespace win {

const message_map& CCmdTarget::ThisMessageMap() {
  // The null base ends FindEntry's walk.
  static constexpr message_map map{nullptr, {}};
  return map;
}

const message_entry* CCmdTarget::FindEntry(UINT message, WPARAM wParam) const {
  const bool command = message == WM_COMMAND;
  for (const message_map* map = &GetMessageMap(); map != nullptr; map = map->base) {
    for (const message_entry& entry : map->entries) {
      if (entry.message != message) continue;
      // Clicking OK sends wParam 1: id 1, code 0 (BN_CLICKED).
      if (!command || (entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam))) return &entry;
    }
  }
  return nullptr;
}

}  // namespace win
