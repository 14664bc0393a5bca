// When the heap memory that the process frees goes back to the system.
#ifndef KOVRA_HEAP_H
#define KOVRA_HEAP_H

// Keeps glibc's mmap and trim thresholds at their defaults for the whole run.
// Call it first in main, before any thread starts. Does nothing where glibc's
// allocator is not the one in use.
void kovra_fix_heap_thresholds();

// Returns glibc's freed heap blocks to the system, which glibc keeps
// otherwise; does nothing where glibc's allocator is not the one in use.
// Safe from any thread.
void kovra_give_back_freed_heap();

#endif  // KOVRA_HEAP_H
