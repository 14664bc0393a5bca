/*
 * Holds the shell's three list handlers in atomic slots and forwards each of the core's three
 * reports to its slot. The setters store a function pointer, and the report functions load it and
 * call it with their two texts, or do nothing while the slot is null. A report that has already
 * loaded a handler calls that handler even if it is replaced meanwhile.
 */
#include "signal_handler_registry.h"

#include <atomic>

namespace {
// Written on the GUI thread before the core starts and read from the core's
// discovery thread afterwards; atomics keep a late replacement well-defined.
std::atomic<SignalHandlerListCallback> refreshServerListHandler{nullptr};
std::atomic<SignalHandlerListCallback> refreshRootFileListHandler{nullptr};
std::atomic<SignalHandlerListCallback> refreshContentFileListHandler{nullptr};

void forward(const std::atomic<SignalHandlerListCallback>& slot, const char* first,
             const char* second) {
    // The slot is loaded once into a local, so the null test and the call use the same pointer.
    if (SignalHandlerListCallback handler = slot.load()) handler(first, second);
}
}  // namespace

extern "C" {

void SignalHandler_SetRefreshServerListCallback(SignalHandlerListCallback handler) {
    // Assigning to the atomic is a sequentially consistent store, seen by the next load in
    // forward.
    refreshServerListHandler = handler;
}

void SignalHandler_SetRefreshRootFileListCallback(SignalHandlerListCallback handler) {
    refreshRootFileListHandler = handler;
}

void SignalHandler_SetRefreshContentFileListCallback(SignalHandlerListCallback handler) {
    refreshContentFileListHandler = handler;
}

void SignalHandler_RefreshServerList(const char* serverListJson,
                                     const char* manuallyAddedServerListJson) {
    // Both text pointers are passed on unchanged; this file neither copies nor keeps them.
    forward(refreshServerListHandler, serverListJson, manuallyAddedServerListJson);
}

void SignalHandler_RefreshRootFileList(const char* folderListJson, const char* fileListJson) {
    forward(refreshRootFileListHandler, folderListJson, fileListJson);
}

void SignalHandler_RefreshContentFileList(const char* folderListJson, const char* fileListJson) {
    forward(refreshContentFileListHandler, folderListJson, fileListJson);
}

}  // extern "C"
