/* Tests only, preloaded (LD_PRELOAD) into one test program: libVLC cannot
 * start, as when its plugins are missing. Counts the attempts. */
#include <stddef.h>

typedef struct libvlc_instance_t libvlc_instance_t;

static int attempts;

libvlc_instance_t* libvlc_new(int argc, const char* const* argv) {
    (void)argc;
    (void)argv;
    __atomic_add_fetch(&attempts, 1, __ATOMIC_SEQ_CST);
    return NULL;
}

int kovra_test_libvlc_new_attempts(void) { return __atomic_load_n(&attempts, __ATOMIC_SEQ_CST); }
