/*
 * Does nothing, so calling it repeatedly or not at all changes nothing.
 */
#include "system/common_controls.h"

void InitCommonControls() noexcept {}
