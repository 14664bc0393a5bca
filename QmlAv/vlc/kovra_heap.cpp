#include "kovra_heap.h"

#include <cstdlib>  // for __GLIBC__, where glibc is the C library

// Under AddressSanitizer or ThreadSanitizer every malloc goes to the
// sanitizer's allocator, so glibc's heap holds nothing to give back. glibc
// then sets its heap up on the first malloc_trim instead of at the first
// malloc, and two first calls at once race in that set-up: one walks bins the
// other has not made yet, and crashes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KOVRA_SANITIZER_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KOVRA_SANITIZER_ALLOCATOR
#endif
#endif

#if defined(__GLIBC__) && !defined(KOVRA_SANITIZER_ALLOCATOR)
#include <malloc.h>
#endif

void kovra_fix_heap_thresholds() {
#if defined(__GLIBC__) && !defined(KOVRA_SANITIZER_ALLOCATOR)
    // glibc raises both thresholds after a big mapped block is freed, up to
    // 32 and 64 MiB: a folder's listing text of several MiB then makes later
    // big blocks come from the threads' arenas, and what they free stays at
    // an arena's top, which malloc_trim gives back only for the main arena.
    // Each folder left kept megabytes so. Set, they stay: a block of 128 KiB
    // or more has its own mapping, unmapped when freed, and an arena's free
    // top above 128 KiB goes back at once.
    constexpr int kThreshold = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kThreshold);
    mallopt(M_TRIM_THRESHOLD, kThreshold);
#endif
}

void kovra_give_back_freed_heap() {
#if defined(__GLIBC__) && !defined(KOVRA_SANITIZER_ALLOCATOR)
    malloc_trim(0);
#endif
}
