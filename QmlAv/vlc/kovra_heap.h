// Giving the heap memory that the process has freed back to the system.
#ifndef KOVRA_HEAP_H
#define KOVRA_HEAP_H

// Returns glibc's freed heap blocks to the system, which glibc keeps
// otherwise; does nothing where glibc's allocator is not the one in use.
// Safe from any thread.
void kovra_give_back_freed_heap();

#endif  // KOVRA_HEAP_H
