/*
 * Sends the replaced operator new and delete through one pair of functions that keep g_count while
 * malloc and free do the work. Blocks of the watched size are also remembered by address in a
 * small table, so that a delete given only the pointer can recognise them. WatchAllocationsOf sets
 * that size, and CountedAllocations returns a copy that can be compared with a later one.
 */
#include "tests/soak/allocation_count.h"

#include <malloc.h>

#include <array>
#include <cstdlib>
#include <new>

namespace vorti {
namespace {

AllocationCount g_count;
size_t g_watched = 0;
std::array<void*, 16> g_watched_blocks{};

void* Allocate(size_t bytes) {
  // malloc(0) may return null, which AllocateOrThrow would take for a failure.
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (!p) return nullptr;
  ++g_count.Allocations;
  g_count.LiveBytes += static_cast<int64_t>(malloc_usable_size(p));
  if (bytes == g_watched && g_watched != 0) {
    ++g_count.OfWatchedSize;
    // With all 16 slots taken, a further block raises OfWatchedSize but not LiveOfWatchedSize.
    for (void*& slot : g_watched_blocks)
      if (!slot) {
        slot = p;
        ++g_count.LiveOfWatchedSize;
        break;
      }
  }
  return p;
}

void Release(void* p) {
  if (!p) return;
  // The size has to be read before free gives the block back.
  g_count.LiveBytes -= static_cast<int64_t>(malloc_usable_size(p));
  for (void*& slot : g_watched_blocks)
    if (slot == p) {
      slot = nullptr;
      --g_count.LiveOfWatchedSize;
    }
  std::free(p);
}

void* AllocateOrThrow(size_t bytes) {
  void* p = Allocate(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

AllocationCount CountedAllocations() {
  return g_count;
}

void WatchAllocationsOf(size_t bytes) {
  g_watched = bytes;
}

}  // namespace vorti

void* operator new(size_t bytes) {
  return vorti::AllocateOrThrow(bytes);
}
void* operator new[](size_t bytes) {
  return vorti::AllocateOrThrow(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
  return vorti::Allocate(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
  return vorti::Allocate(bytes);
}
void operator delete(void* p) noexcept {
  vorti::Release(p);
}
void operator delete[](void* p) noexcept {
  vorti::Release(p);
}
void operator delete(void* p, size_t) noexcept {
  vorti::Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  vorti::Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  vorti::Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  vorti::Release(p);
}
