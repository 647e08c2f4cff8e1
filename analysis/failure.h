// A caller's mistake that analysis/ and classroom/ refuse (no coils, a key where a value belongs): thrown as
// E where the build has exceptions, said on standard error before the process aborts where it has none (the
// page's, where nothing could catch it anyway).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vorti::analysis {

template <typename E>
[[noreturn]] void Fail(const std::string& why) {
#ifdef __cpp_exceptions
  throw E(why);
#else
  std::fputs((why + "\n").c_str(), stderr);
  std::abort();
#endif
}

}  // namespace vorti::analysis
