// Invariant checks of the playback components. They stay active in release
// builds: a broken invariant here means a listener or a frame could outlive
// its owner, so the process stops at once with the expression, file and line.
#ifndef KOVRA_ASSERT_H
#define KOVRA_ASSERT_H

[[noreturn]] void kovra_assertion_failed(const char* expression, const char* file, int line);

#define KOVRA_ASSERT(expression) \
    ((expression) ? static_cast<void>(0) : kovra_assertion_failed(#expression, __FILE__, __LINE__))

#endif  // KOVRA_ASSERT_H
