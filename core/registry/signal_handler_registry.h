/*
 * The callback registry: the shell installs one handler behind each of the
 * core's three list callbacks (declared in kovra_core.h). A report made while
 * no handler is installed is dropped. Handlers are installed on the GUI thread
 * before initKovra starts the core, and only read afterwards.
 */
#ifndef KOVRA_SIGNAL_HANDLER_REGISTRY_H
#define KOVRA_SIGNAL_HANDLER_REGISTRY_H

#include "kovra_core.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*SignalHandlerListCallback)(const char* first, const char* second);

/* Each replaces the earlier handler; a null handler silences the callback. */
void SignalHandler_SetRefreshServerListCallback(SignalHandlerListCallback handler);
void SignalHandler_SetRefreshRootFileListCallback(SignalHandlerListCallback handler);
void SignalHandler_SetRefreshContentFileListCallback(SignalHandlerListCallback handler);

#ifdef __cplusplus
}
#endif

#endif /* KOVRA_SIGNAL_HANDLER_REGISTRY_H */
