#include "SignalHandler.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <cstdlib>

#include "PendingReport.h"
#include "kovra_core.h"
#include "signal_handler_registry.h"

namespace {

SignalHandler* singleInstance = nullptr;  // written once, on the GUI thread

// Server-list reports of the discovery thread, coalesced on their way to the
// GUI thread. Never destroyed, like the bridge object: the core's threads run
// until the process ends and may still report while static objects go.
PendingReport& pendingServerLists() {
    static PendingReport* const pending = new PendingReport;
    return *pending;
}

// The core copies its text parameters, so the arrays only need to outlive the call.
QByteArray utf8(const QString& text) { return text.toUtf8(); }

// A text result becomes ours: copy it, then give the buffer back with free().
QString takeText(char* result) {
    const QString text = QString::fromUtf8(result);
    std::free(result);
    return text;
}

QString copyText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

template <typename Signal>
void emitReport(Signal signal, const char* first, const char* second) {
    SignalHandler* handler = singleInstance;
    if (!handler) return;
    // Copies first: the core's buffers are valid only during this call.
    const QString firstText = copyText(first);
    const QString secondText = copyText(second);
    if (QThread::currentThread() == handler->thread()) {
        (handler->*signal)(firstText, secondText);
        return;
    }
    QMetaObject::invokeMethod(
        handler,
        [handler, signal, firstText, secondText] { (handler->*signal)(firstText, secondText); },
        Qt::QueuedConnection);
}

QElapsedTimer sinceLastDelivery;  // -- GUI thread only

void deliverPendingServerLists(SignalHandler* handler) {
    if (sinceLastDelivery.isValid() && sinceLastDelivery.elapsed() < kServerListDeliveryGapMs) {
        // Still posted: reports meanwhile only replace the waiting one.
        const qint64 wait = qMax<qint64>(0, kServerListDeliveryGapMs - sinceLastDelivery.elapsed());
        QTimer::singleShot(wait, handler, [handler] { deliverPendingServerLists(handler); });
        return;
    }
    QString serverListJson, manuallyAddedServerListJson;
    if (!pendingServerLists().take(serverListJson, manuallyAddedServerListJson)) return;
    sinceLastDelivery.start();
    emit handler->refreshServerList(serverListJson, manuallyAddedServerListJson);
}

}  // namespace

void refreshServerListCallback(const char* serverListJson,
                               const char* manuallyAddedServerListJson) {
    SignalHandler* handler = singleInstance;
    if (!handler) return;
    // Reports of the discovery thread and of the GUI thread may arrive out of
    // the order the core built them: the number tells which is newer.
    const uint64_t number = serverListReportNumber();
    if (QThread::currentThread() == handler->thread()) {
        // Emitted at once, unless a newer report has reached the scene; an
        // older one still waiting is forgotten.
        if (!pendingServerLists().emitting(number)) return;
        emit handler->refreshServerList(copyText(serverListJson),
                                        copyText(manuallyAddedServerListJson));
        return;
    }
    // Only copy and post: the discovery thread never waits for the GUI thread.
    if (pendingServerLists().replace(number, serverListJson, manuallyAddedServerListJson))
        QMetaObject::invokeMethod(
            handler, [handler] { deliverPendingServerLists(handler); }, Qt::QueuedConnection);
}

void refreshRootFileListCallback(const char* folderListJson, const char* fileListJson) {
    emitReport(&SignalHandler::refreshRootFileList, folderListJson, fileListJson);
}

void refreshContentFileListCallback(const char* folderListJson, const char* fileListJson) {
    emitReport(&SignalHandler::refreshContentFileList, folderListJson, fileListJson);
}

SignalHandler::SignalHandler(QObject* parent) : QObject(parent) {}

SignalHandler* SignalHandler::instance() {
    if (singleInstance) return singleInstance;
    singleInstance = new SignalHandler();
    SignalHandler_SetRefreshServerListCallback(refreshServerListCallback);
    SignalHandler_SetRefreshRootFileListCallback(refreshRootFileListCallback);
    SignalHandler_SetRefreshContentFileListCallback(refreshContentFileListCallback);
    return singleInstance;
}

void SignalHandler::appendManuallyAddedServer(QString ipAddress, int port) {
    callbackSignalHandlerAppendManuallyAddedServer(utf8(ipAddress).constData(), port);
}

void SignalHandler::removeManuallyAddedServer(int index) {
    callbackSignalHandlerRemoveManuallyAddedServer(index);
}

void SignalHandler::setPasswordForServer(QString serverID, QString password) {
    callbackSignalHandlerSetPasswordForServer(utf8(serverID).constData(),
                                              utf8(password).constData());
}

void SignalHandler::getContentFileList(QString serverID, QString ipAddress, int port,
                                       QString folderPath) {
    callbackSignalHandlerGetContentFileList(utf8(serverID).constData(), utf8(ipAddress).constData(),
                                            port, utf8(folderPath).constData());
}

void SignalHandler::getRootFileList(QString serverID, QString ipAddress, int port) {
    callbackSignalHandlerGetRootFileList(utf8(serverID).constData(), utf8(ipAddress).constData(),
                                         port);
}

int SignalHandler::checkServerPassword(QString serverID, QString ipAddress, int port) {
    return callbackSignalHandlerCheckServerPassword(utf8(serverID).constData(),
                                                    utf8(ipAddress).constData(), port);
}

QString SignalHandler::getLocalSharePlaybackUrl(QString fileID) {
    return takeText(callbackSignalHandlerGetLocalSharePlaybackUrl(utf8(fileID).constData()));
}

QString SignalHandler::getCNTV() { return takeText(callbackSignalHandlerGetCNTV()); }

QString SignalHandler::getChannelPlaybackInfo(QString channelID) {
    return takeText(callbackSignalHandlerGetCNTVPlaybackInfo(utf8(channelID).constData()));
}
