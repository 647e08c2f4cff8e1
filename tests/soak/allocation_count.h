// Counts what the process allocates with new, by replacing the global operator new and delete: a test binary
// that links this file sees every allocation of the program, its own and the library's included.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorti {

struct AllocationCount {
  uint64_t Allocations = 0;    // calls of operator new, from the start of the process
  int64_t LiveBytes = 0;       // allocated and not yet released, as malloc_usable_size counts them
  uint64_t OfWatchedSize = 0;  // allocations of exactly the watched size
  int LiveOfWatchedSize = 0;   // of those, the ones not yet released
};

AllocationCount CountedAllocations();
// From now on the allocations of exactly this many bytes are counted apart (at most 16 live at once).
void WatchAllocationsOf(size_t bytes);

}  // namespace vorti
