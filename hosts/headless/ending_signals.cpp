#include "hosts/headless/ending_signals.h"

#include <signal.h>

#include "hosts/headless/file_replacement.h"

namespace vorti {
namespace {

// The signals whose default action ends the process, but the crashes (a fault in the middle of a write may
// have left anything half done); the real-time ones come with them.
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <typename F>
void ForEachEndingSignal(F f) {
  for (int s : kEndingSignals) f(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

int g_users = 0;
struct sigaction g_before[NSIG];
bool g_installed[NSIG] = {};
volatile sig_atomic_t g_interrupted = 0;

void OnEndingSignal(int signal_number) {
  RemoveNewFiles();
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  // Delivered as this handler returns, since the signal is blocked until then.
  raise(signal_number);
}

void OnInterrupt(int) {
  g_interrupted = 1;
}

}  // namespace

EndingSignals::EndingSignals() {
  if (g_users++ > 0) return;
  g_interrupted = 0;
  struct sigaction action = {};
  // One at a time: a second signal waits until the first has done its part.
  sigemptyset(&action.sa_mask);
  ForEachEndingSignal([&action](int s) { sigaddset(&action.sa_mask, s); });
  action.sa_flags = SA_RESTART;
  ForEachEndingSignal([&action](int s) {
    struct sigaction before = {};
    if (sigaction(s, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) return;
    action.sa_handler = s == SIGINT ? OnInterrupt : OnEndingSignal;
    if (sigaction(s, &action, &g_before[s]) == 0) g_installed[s] = true;
  });
}

EndingSignals::~EndingSignals() {
  if (--g_users > 0) return;
  for (int s = 1; s < NSIG; ++s) {
    if (g_installed[s]) sigaction(s, &g_before[s], nullptr);
    g_installed[s] = false;
  }
}

bool EndingSignals::Interrupted() {
  return g_interrupted != 0;
}

}  // namespace vorti
