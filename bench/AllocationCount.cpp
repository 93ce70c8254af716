// The counting operator new: every form counts one allocation and hands the
// memory to malloc; every delete hands it back to free.

#include "AllocationCount.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Atomic because threads may allocate at the same time.
std::atomic<long long> allocationCount{0};

// An alignment of 0 marks the ordinary forms, which malloc's own alignment satisfies.
void* Allocate(std::size_t size, std::size_t alignment) {
  // Counted before the attempt, so a failed allocation counts too. Relaxed order is enough for a
  // plain total.
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  // malloc may answer a size of 0 with null, which would be mistaken for running out of memory.
  if (size == 0) size = 1;
  // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 128.
  void* p = alignment <= alignof(std::max_align_t)
                ? std::malloc(size)
                : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

long long bench::Allocations() { return allocationCount.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t align) { return Allocate(size, static_cast<std::size_t>(align)); }
void* operator new[](std::size_t size, std::align_val_t align) {
  return Allocate(size, static_cast<std::size_t>(align));
}
// The exception must be caught here, as one leaving a noexcept function ends the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
// Forwards to the single form, so it is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// free takes memory from both malloc and aligned_alloc, so every delete can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
