// The entry point of one libFuzzer target; VORTI_FUZZ_CHECK names its check (fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorti::fuzz::VORTI_FUZZ_CHECK({data, size});
  return 0;
}
