#include "frozen_calendar.h"

#include <atomic>

namespace {

std::atomic<bool> frozen{false};
std::atomic<std::time_t> frozenSecond{0};

}  // namespace

// Takes the place of the C library's definition for the whole test program.
extern "C" std::time_t time(std::time_t* out) noexcept {
  std::time_t now = 0;
  if (frozen.load(std::memory_order_relaxed)) {
    now = frozenSecond.load(std::memory_order_relaxed);
  } else {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    now = real.tv_sec;
  }
  if (out != nullptr) {
    *out = now;
  }
  return now;
}

namespace calendar {

Freeze::Freeze(std::time_t second) noexcept {
  frozenSecond.store(second, std::memory_order_relaxed);
  frozen.store(true, std::memory_order_relaxed);
}

Freeze::~Freeze() {
  frozen.store(false, std::memory_order_relaxed);
}

}  // namespace calendar
