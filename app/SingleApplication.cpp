#include "SingleApplication.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegExp>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>
#include <cstdlib>

struct SingleApplicationPrivate {
    QSharedMemory* sharedMemory = nullptr;
    SingleApplication* owner = nullptr;
    QLocalServer* localServer = nullptr;  // first instance only
    QLocalSocket* localSocket = nullptr;  // later instance only
};

QString SingleApplication::instanceKey() {
    QString key = QCoreApplication::organizationName() + QCoreApplication::applicationName();
    key.remove(QRegExp(QStringLiteral("[^\\w\\-. ]")));
    return key + QString::number(::getuid());
}

QString SingleApplication::serverName() {
    // Qt makes the folder if needed, and refuses one that is not the user's own.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return QString();
    return folder + QLatin1Char('/') + instanceKey();
}

SingleApplication::SingleApplication(int& argc, char** argv)
    : QApplication(argc, argv), d(new SingleApplicationPrivate) {
    d->owner = this;
    d->sharedMemory = new QSharedMemory(instanceKey());
    const QString server = serverName();

    if (!claimMarker()) {
        // Another instance runs: the connection itself wakes it; nothing is sent.
        if (wakeRunningInstance(server)) std::exit(0);
        // Nobody of ours listens: the segment is not a running instance of
        // ours (a stale one we may not remove, or another key's that shares
        // its System V key), so this start goes on as the first.
        delete d->sharedMemory;
        d->sharedMemory = nullptr;
    } else if (runningInstanceAnswers(server)) {
        // The running instance went on without a marker: its key file had
        // landed on a segment not ours. Its socket, in our own runtime
        // folder, still tells; the connection has woken it.
        delete d->sharedMemory;
        d->sharedMemory = nullptr;
        std::exit(0);
    }
    listenForLaterStarts(server);
}

void SingleApplication::listenForLaterStarts(const QString& server) {
    d->localServer = new QLocalServer();
    connect(d->localServer, SIGNAL(newConnection()), this, SLOT(slotConnectionEstablished()));
    d->localServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.isEmpty()) {
        QLocalServer::removeServer(server);  // a name left behind by an earlier process
        if (d->localServer->listen(server)) return;
    }
    // The program runs on, but a later start will not find it and runs as a
    // second instance.
    const QString reason =
        server.isEmpty() ? QStringLiteral("no runtime folder") : d->localServer->errorString();
    std::fprintf(stderr, "single instance: cannot listen on \"%s\": %s\n",
                 server.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
}

bool SingleApplication::claimMarker() {
    // A killed instance leaves its segment behind. Attaching and detaching
    // removes a segment that no process holds any more (with its key file);
    // a live instance still holds its own, so it keeps it. The System V key
    // comes from the key file's inode, so the new key file may land on
    // another such leftover: try again a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (d->sharedMemory->attach(QSharedMemory::ReadOnly)) d->sharedMemory->detach();
        if (d->sharedMemory->create(1, QSharedMemory::ReadOnly)) return true;
        if (d->sharedMemory->error() != QSharedMemory::AlreadyExists) return false;
    }
    return false;
}

bool SingleApplication::wakeRunningInstance(const QString& server) {
    // Within 100 ms. A refused or missing socket may only mean that the first
    // instance has made its segment but not yet listens, so ask again until
    // then; a socket that exists but does not answer in time counts as a
    // running instance, as does any other failure.
    QElapsedTimer elapsed;
    elapsed.start();
    d->localSocket = new QLocalSocket();
    for (;;) {
        d->localSocket->connectToServer(server, QIODevice::ReadWrite);
        const qint64 left = 100 - elapsed.elapsed();
        if (d->localSocket->waitForConnected(static_cast<int>(qMax<qint64>(left, 0)))) return true;
        const QLocalSocket::LocalSocketError error = d->localSocket->error();
        const bool nobodyListens = error == QLocalSocket::ServerNotFoundError ||
                                   error == QLocalSocket::ConnectionRefusedError;
        if (!nobodyListens) return true;
        if (elapsed.elapsed() >= 100) return false;
        d->localSocket->abort();
        QThread::msleep(5);
    }
}

bool SingleApplication::runningInstanceAnswers(const QString& server) {
    if (server.isEmpty()) return false;
    d->localSocket = new QLocalSocket();
    // A local socket connects at once or fails at once: the wait only bounds
    // an odd case.
    d->localSocket->connectToServer(server, QIODevice::ReadWrite);
    return d->localSocket->waitForConnected(100);
}

SingleApplication::~SingleApplication() {
    delete d->sharedMemory;
    d->sharedMemory = nullptr;
    if (d->localServer) d->localServer->close();
}

void SingleApplication::slotConnectionEstablished() {
    // Several starts may have connected before this ran: each counts once,
    // and no connection is kept.
    while (QLocalSocket* connection = d->localServer->nextPendingConnection()) {
        connection->close();
        delete connection;
        emit showUp();
    }
}
