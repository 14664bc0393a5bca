/*
 * Kovra core library: the flat interface between the player shell and the core.
 *
 * Threads: every entry function is called from one thread (the shell's GUI
 * thread), one call at a time, and blocks it for the whole call, HTTP requests
 * included. An entry function called while the core is still starting waits
 * until it is ready.
 *
 * Texts: every text is NUL-terminated UTF-8; a null pointer reads as the empty
 * text. The core copies its text parameters and keeps no pointer into them.
 * A text result is a malloc'ed buffer that becomes the caller's, who releases
 * it with free(); an empty result is a one-byte buffer holding the NUL. A null
 * result appears only after an internal failure that the core recovered from.
 *
 * Failures: no exception crosses this interface. Every entry except initKovra
 * and callbackSignalHandlerGetCNTVPlaybackInfo recovers from an internal
 * failure, writes a "recovered in:" line on standard error and returns its
 * empty result (nothing, 0 or null).
 *
 * Integers are 32-bit signed.
 */
#ifndef KOVRA_CORE_H
#define KOVRA_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens (creating it if needed) dataFolder/kovra.db, prepares tempFolder/tmp
 * and starts server discovery. Called once, after the callbacks are registered.
 * A database that cannot be opened ends the process with status 1. */
void initKovra(const char* dataFolder, const char* tempFolder);

/* Adds a server by address and port; an empty address is ignored. Reports the
 * server lists on the calling thread before returning. */
void callbackSignalHandlerAppendManuallyAddedServer(const char* ipAddress, int32_t port);

/* Removes the manually added server at index (0-based, in list order); any
 * index saves and reports the lists, an invalid one removes nothing. */
void callbackSignalHandlerRemoveManuallyAddedServer(int32_t index);

/* Stores the password of a server ID (manually added servers share ID ""). */
void callbackSignalHandlerSetPasswordForServer(const char* serverID, const char* password);

/* Lists folderPath on the server. Reports the content lists twice on the
 * calling thread before returning: emptied ("null"), then the reply's lists
 * (the second report is missing when the listing failed). */
void callbackSignalHandlerGetContentFileList(const char* serverID, const char* ipAddress,
                                             int32_t port, const char* folderPath);

/* Lists the server's shared roots; reports like the content listing. */
void callbackSignalHandlerGetRootFileList(const char* serverID, const char* ipAddress,
                                          int32_t port);

/* Asks the server whether the stored password is accepted: the HTTP status of
 * its answer (200, 401, ...), -1 when no answer came, 0 after an internal
 * failure. */
int32_t callbackSignalHandlerCheckServerPassword(const char* serverID, const char* ipAddress,
                                                 int32_t port);

/* The playback address of a file of the last content listing, or "". The
 * result is the caller's to free(). */
char* callbackSignalHandlerGetLocalSharePlaybackUrl(const char* fileID);

/* The live-channel catalogue as JSON text. The result is the caller's to free(). */
char* callbackSignalHandlerGetCNTV(void);

/* The stream addresses of a live channel as JSON text, or "" when the lookup
 * failed. The result is the caller's to free(). */
char* callbackSignalHandlerGetCNTVPlaybackInfo(const char* channelID);

/*
 * Callbacks the core calls when a list changes. The shell provides them (see
 * core/registry/signal_handler_registry.h). Both texts stay the core's and are valid only
 * during the call. Manual adds and removes and listings report on the calling
 * thread, inside the entry call; announcements and expiries report on the
 * core's discovery thread.
 */
void SignalHandler_RefreshServerList(const char* serverListJson,
                                     const char* manuallyAddedServerListJson);

/* Inside SignalHandler_RefreshServerList: the number of the report being
 * handed over on the calling thread. The core numbers its reports from 1 in
 * the order it built their lists; reports of the discovery thread and of the
 * entry calls may reach the callback in another order, since none waits for
 * another, so a handler keeps the report of the highest number. Called
 * outside a report of the core, it gives a number higher than every report
 * built so far. Any thread; never blocks. */
uint64_t serverListReportNumber(void);
void SignalHandler_RefreshRootFileList(const char* folderListJson, const char* fileListJson);
void SignalHandler_RefreshContentFileList(const char* folderListJson, const char* fileListJson);

#ifdef __cplusplus
}
#endif

#endif /* KOVRA_CORE_H */
