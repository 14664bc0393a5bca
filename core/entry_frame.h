// What every entry function of kovra_core.h shares: the wait for the core's
// start-up, copying texts in and out, and the recovery guard.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>

#include "diagnostics.h"

namespace kovra {

// Blocks until the core's process-wide facilities are ready; the first call
// prepares them. Every entry function calls it first.
void waitForCoreStart();

// A text parameter as the core's own string; null reads as "".
inline std::string entryText(const char* text) { return text ? std::string(text) : std::string(); }

// A text result as a malloc'ed, NUL-terminated buffer that becomes the
// caller's; null only when the allocation fails.
char* resultText(const std::string& text);

// Runs `work` under the recovery guard named `guardName`: an exception that
// nothing below handled is stopped here, logged as
// "<date> <time> recovered in: <guardName>" on standard error, and
// `onFailure` is returned instead. Locks are scoped, so they are released on
// the way out.
template <typename Result, typename Work>
Result recovering(const char* guardName, Result onFailure, Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        writeTimedErrorLine(std::string("recovered in: ") + guardName);
        return onFailure;
    }
}

template <typename Work>
void recovering(const char* guardName, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        writeTimedErrorLine(std::string("recovered in: ") + guardName);
    }
}

}  // namespace kovra
