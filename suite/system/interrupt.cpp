/*
 * Keeps the run-ending signals blocked and lets them in only at chosen waits. InterruptScope
 * installs onSignal and prepares the mask that waitMask() hands out; a ppoll with that mask lets a
 * held signal reach the handler, which records it for interruptSignal() and interruptCount(). That
 * state is global, so only one scope may live at a time, whereas HeldSignals just saves and
 * restores a mask.
 */
#include "suite/system/interrupt.h"

#include <poll.h>

#include <array>
#include <cassert>
#include <csignal>
#include <ctime>

namespace suite {

namespace {

// SIGINT and SIGTERM first.
constexpr std::array<int, 7> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

volatile std::sig_atomic_t caught = 0;
volatile std::sig_atomic_t count = 0;
bool inScope = false;
sigset_t waiting;

void onSignal(int signal) {
  if (caught == 0) {
    caught = signal;
  }
  // The count stops at 2; later signals leave it there.
  if (count < 2) {
    count = count + 1;
  }
}

}  // namespace

InterruptScope::InterruptScope() {
  assert(!inScope);
  caught = 0;
  count = 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigset_t held;
  sigemptyset(&held);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    // An ignored signal (SIGHUP under nohup) stays ignored; SIGINT and SIGTERM always end the bench.
    if (previous_[i].sa_handler != SIG_IGN || i < 2) {
      sigaddset(&held, kSignals[i]);
    }
  }
  // Blocked before the handlers go in, so that a signal arriving in between stays pending until a
  // wait lets it through.
  sigprocmask(SIG_BLOCK, &held, &previousMask_);
  waiting = previousMask_;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (sigismember(&held, kSignals[i]) == 1) {
      sigdelset(&waiting, kSignals[i]);
      sigaction(kSignals[i], &action, nullptr);
    }
  }
  inScope = true;
}

InterruptScope::~InterruptScope() {
  // A signal still held is taken by this scope's handler, not by the one restored after it.
  takePendingInterrupt();
  sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &previous_[i], nullptr);
  }
  inScope = false;
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal : kSignals) {
    sigaddset(&held, signal);
  }
  sigprocmask(SIG_BLOCK, &held, &previousMask_);
}

HeldSignals::~HeldSignals() {
  sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

int interruptSignal() {
  return inScope ? caught : 0;
}

int interruptCount() {
  return inScope ? count : 0;
}

const sigset_t* waitMask() {
  return inScope ? &waiting : nullptr;
}

void takePendingInterrupt() {
  if (!inScope) {
    return;
  }
  const timespec now{0, 0};
  // With no descriptors and a zero timeout, this only swaps the mask for a moment: a pending
  // signal runs onSignal, and the call returns without waiting.
  ppoll(nullptr, 0, &now, &waiting);
}

}  // namespace suite
