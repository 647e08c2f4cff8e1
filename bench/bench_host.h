// A host for benchmarks: it shows nothing and never has a key, and the graphics can start. The benchmarks
// drive the program's parts directly and ask it for no key.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/host.h"

namespace vorti {

class BenchHost : public Host {
 public:
  void Poll(Machine& /*machine*/) override {}
  void WaitForKey(Machine& /*machine*/, std::optional<Clock::time_point> /*deadline*/) override {
    // A benchmark that reaches a key read measures the wrong thing: stop rather than hang.
    std::fputs("vorti_bench: a benchmark asked for a key\n", stderr);
    std::abort();
  }
  bool CanShowGraphics() const override { return true; }
  void HandBack() noexcept override {}
};

// Attached once for the whole run, on a fresh machine.
inline BenchHost& AttachBenchHost() {
  static BenchHost host;
  static const bool attached = (AttachHost(host), true);
  (void)attached;
  return host;
}

}  // namespace vorti
