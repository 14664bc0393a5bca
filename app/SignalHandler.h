// The bridge between the QML scene and the core library: the scene calls the
// slots, each of which makes exactly one synchronous entry call; the core's
// three list reports come back as the signals.
#ifndef KOVRA_SIGNALHANDLER_H
#define KOVRA_SIGNALHANDLER_H

#include <QObject>
#include <QString>

class SignalHandler : public QObject {
    Q_OBJECT

public:
    explicit SignalHandler(QObject* parent = nullptr);

    // The program's one bridge object. The first call creates it (no parent,
    // never destroyed, on the calling thread, which must be the GUI thread)
    // and installs the core's three report handlers; later calls only return it.
    static SignalHandler* instance();

signals:
    void refreshServerList(QString serverListJson, QString manuallyAddedServerListJson);
    void refreshRootFileList(QString folderListJson, QString fileListJson);
    void refreshContentFileList(QString folderListJson, QString fileListJson);

public slots:
    void appendManuallyAddedServer(QString ipAddress, int port);
    void removeManuallyAddedServer(int index);
    void setPasswordForServer(QString serverID, QString password);
    void getContentFileList(QString serverID, QString ipAddress, int port, QString folderPath);
    void getRootFileList(QString serverID, QString ipAddress, int port);
    int checkServerPassword(QString serverID, QString ipAddress, int port);
    QString getLocalSharePlaybackUrl(QString fileID);
    QString getCNTV();
    QString getChannelPlaybackInfo(QString channelID);
};

// The shortest time between two deliveries of server-list reports made off
// the GUI thread: during a storm the scene would otherwise spend most of the
// GUI thread's time on lists that the next report replaces at once.
constexpr qint64 kServerListDeliveryGapMs = 100;

// The handlers installed behind the core's callbacks. Each copies both texts
// (UTF-8; null reads as a null string) and emits the signal of its name on
// the single instance: at once on the instance's thread, so a listing's
// reports and those of a manual add or remove arrive before the slot
// returns; from any other thread by a queued call, so receivers always run
// on the GUI thread. Server-list reports from other threads are coalesced:
// while one waits for the GUI thread a newer one replaces it, a report made
// on the GUI thread supersedes an older waiting one, and a report older than
// one the scene already has is dropped (the core numbers them in the order it
// built their lists), so the scene always ends on the newest lists and
// nothing queues up during a storm; and they reach the scene at most about
// ten times a second, so a storm leaves the GUI thread free to draw.
void refreshServerListCallback(const char* serverListJson, const char* manuallyAddedServerListJson);
void refreshRootFileListCallback(const char* folderListJson, const char* fileListJson);
void refreshContentFileListCallback(const char* folderListJson, const char* fileListJson);

#endif  // KOVRA_SIGNALHANDLER_H
