#include "suite/system/interrupt.h"

#include <poll.h>

#include <cassert>
#include <csignal>
#include <ctime>

namespace suite {

namespace {

volatile std::sig_atomic_t caught = 0;
bool inScope = false;
sigset_t waiting;

void onSignal(int signal) {
  if (caught == 0) {
    caught = signal;
  }
}

}  // namespace

InterruptScope::InterruptScope() {
  assert(!inScope);
  caught = 0;
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigprocmask(SIG_BLOCK, &held, &previousMask_);
  waiting = previousMask_;
  sigdelset(&waiting, SIGINT);
  sigdelset(&waiting, SIGTERM);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
  inScope = true;
}

InterruptScope::~InterruptScope() {
  // A signal still held is taken by this scope's handler, not by the one restored after it.
  takePendingInterrupt();
  sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
  inScope = false;
}

int interruptSignal() {
  return inScope ? caught : 0;
}

const sigset_t* waitMask() {
  return inScope ? &waiting : nullptr;
}

void takePendingInterrupt() {
  if (!inScope) {
    return;
  }
  const timespec now{0, 0};
  ppoll(nullptr, 0, &now, &waiting);
}

}  // namespace suite
