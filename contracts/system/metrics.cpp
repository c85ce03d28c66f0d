/*
 * Answers the two icon-size indexes by asking the attached display afresh on each call, without
 * caching the size.
 */
#include "system/metrics.h"

#include "system/display_connection.h"

int GetSystemMetrics(int index) noexcept {
  display::Display* const display = system_calls::AttachedDisplay();
  if (display == nullptr || (index != SM_CXICON && index != SM_CYICON)) {
    return 0;
  }
  const display::Size icon = display->iconSize();
  return index == SM_CXICON ? icon.width : icon.height;
}
