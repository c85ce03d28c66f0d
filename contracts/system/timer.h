// The system's millisecond clock: milliseconds since the system started, as an unsigned 32-bit count that
// wraps around about every 49.7 days. Take intervals by unsigned subtraction (later - earlier), which
// stays right across a wrap.
#pragma once

#include "system/types.h"

DWORD timeGetTime() noexcept;

namespace system_calls::detail {
// Moves the clock by `shift` milliseconds (modulo 2^32), so that a test can make it wrap when it likes.
void ShiftTimer(DWORD shift) noexcept;
}  // namespace system_calls::detail
