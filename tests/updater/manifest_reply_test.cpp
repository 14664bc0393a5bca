// What counts as a manifest: replies of a real HTTP server on 127.0.0.1, read
// by an automatic check. Only a complete 200 reply of at most 64 KiB with a
// JSON object and a non-empty "version" is reported; everything else is a
// failure that shows nothing. A body without end is given up early.
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <chrono>

#include "MTUpdater.h"
#include "test_media_server.h"
#include "updater_test_support.h"

using kovra::test::Fault;
using kovra::test::manifestJson;
using kovra::test::manifestPath;
using kovra::test::TestMediaServer;
using namespace std::chrono_literals;

namespace {

// How the server answers the manifest path.
enum class Answer { Route, CutBody, Hang, Garbage, Redirect, RedirectLoop, RedirectToOtherScheme };

// A manifest padded with blanks to exactly `size` bytes: still valid JSON.
QByteArray paddedTo(const QByteArray& manifest, qint64 size) {
    // Appends size minus manifest.size() blanks, so a 60-byte manifest padded to 65536 gains 65476
    // spaces. Whitespace after a JSON value is allowed, so the result still parses and only its
    // length changes.
    return manifest + QByteArray(int(size - manifest.size()), ' ');
}

// How an endless body is framed.
enum class Framing { HugeLength, Chunked, UntilClose };

// An HTTP server on 127.0.0.1 that answers the first request with the start
// of a manifest and then keeps sending, as fast as the client takes it, up to
// kGiveUpAfter. It counts what the client took and notices when the client
// hangs up.
class EndlessBodyServer {
public:
    // 128 MiB, which is 134217728 bytes. It only stops the server from sending for ever;
    // endlessBodyFails requires sent() to stay below a quarter of it.
    static constexpr qint64 kGiveUpAfter = 128ll * 1024 * 1024;

    explicit EndlessBodyServer(Framing framing) : framing(framing) {
        // The slots use &server as their context, so Qt drops these connections when the member
        // server is destroyed together with this object.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { accept(); });
        // Port 0 lets the system pick a free port; url() reads the chosen one back through
        // serverPort().
        server.listen(QHostAddress::LocalHost);
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(manifestPath());
    }
    qint64 sent() const { return written; }
    bool clientHungUp() const { return hungUp; }

private:
    void accept() {
        // Only the first connection is served; later pending connections are never accepted and
        // get no answer.
        if (client) return;
        // The socket comes back as a child of the server. The QPointer turns null if the socket is
        // deleted first.
        client = server.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, &server, [this] { readRequest(); });
        QObject::connect(client, &QTcpSocket::bytesWritten, &server, [this] { sendMore(); });
        QObject::connect(client, &QTcpSocket::disconnected, &server, [this] { hungUp = true; });
        // Request bytes may already be buffered before readyRead was connected, so they are read
        // once here by hand.
        readRequest();
    }

    void readRequest() {
        request += client->readAll();
        // The request builds up across readyRead calls, and the reply waits for the blank line
        // that ends the headers. After that, answered ignores any further client data so the head
        // is written only once.
        if (answered || !request.contains("\r\n\r\n")) return;
        answered = true;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // The announced 10000000000 bytes are far more than the server will ever send, so the
        // length never completes the body.
        if (framing == Framing::HugeLength) head += "Content-Length: 10000000000\r\n";
        if (framing == Framing::Chunked) head += "Transfer-Encoding: chunked\r\n";
        // With neither a length nor chunking, the body ends only when the connection closes, and
        // the server never closes it.
        if (framing == Framing::UntilClose) head += "Connection: close\r\n";
        client->write(head + "\r\n");
        // An object with an open "description" string: the 'a' blocks that follow only lengthen
        // that string, so no prefix of the body ever parses. Writing the head also raises
        // bytesWritten, which starts the sendMore loop.
        send("{\"version\":\"1.0.5\",\"description\":\"");
    }

    void sendMore() {
        // The next block goes out only once Qt's write buffer is empty. Sending therefore keeps
        // pace with what the client takes, and it stops at kGiveUpAfter.
        if (client->bytesToWrite() > 0 || written >= kGiveUpAfter) return;
        // Blocks of 65536 bytes. When chunked, each block is framed as "10000\r\n", the data, then
        // "\r\n".
        send(QByteArray(64 * 1024, 'a'));
    }

    void send(const QByteArray& data) {
        if (framing == Framing::Chunked)
            client->write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
        else
            client->write(data);
        // Counts payload only: the head and the chunk framing are not included in sent().
        written += data.size();
    }

    Framing framing;
    QTcpServer server;
    QPointer<QTcpSocket> client;
    QByteArray request;
    bool answered = false;
    qint64 written = 0;
    // Set from the disconnected signal, which shows that the client closed the connection rather
    // than the server.
    bool hungUp = false;
};

}  // namespace

// Needed so that QTest::addColumn<Framing> and QFETCH can store and read the enum in test data.
Q_DECLARE_METATYPE(Framing)

Q_DECLARE_METATYPE(Answer)

class ManifestReplyTest : public QObject {
    Q_OBJECT

private slots:
    void shippedStallLimitIsFifteenSeconds() {
        // The URL is only needed to construct an updater; no check is started here.
        MTUpdater updater(QStringLiteral("http://127.0.0.1:1/"));
        QCOMPARE(MTUpdater::kTransferTimeout, 15000ms);
        // A fresh updater starts with the shipped 15-second stall limit. The reply test later
        // lowers it through setTransferTimeout.
        QCOMPARE(updater.transferTimeout(), 15000ms);
    }

    void reply_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read");  // versionReceived, else checkVersionFail
        QTest::addColumn<QString>("version");
        // Stored as int and cast back to MTUpdater::IMPORTANCE when compared; it is 0 where no
        // signal is expected.
        QTest::addColumn<int>("importance");

        const QByteArray newer = manifestJson("1.0.5", "https://kovra.example/Kovra-1.0.5.exe");
        const int advice = MTUpdater::ADVICE;
        QTest::newRow("newer manifest")
            << Answer::Route << 200 << newer << true << "1.0.5" << advice;
        QTest::newRow("same version")
            << Answer::Route << 200 << manifestJson("1.0.4", "https://kovra.example/k.exe") << true
            << "1.0.4" << advice;
        QTest::newRow("importance free")
            << Answer::Route << 200 << manifestJson("1.0.5", "https://k.example/k", "free") << true
            << "1.0.5" << int(MTUpdater::FREE);
        // "Free" yields OTHER while "free" yields FREE, so the importance is matched with case
        // taken into account.
        QTest::newRow("importance differs in case")
            << Answer::Route << 200 << manifestJson("1.0.5", "https://k.example/k", "Free") << true
            << "1.0.5" << int(MTUpdater::OTHER);
        QTest::newRow("importance missing")
            << Answer::Route << 200 << QByteArray("{\"version\":\"1.0.5\"}") << true << "1.0.5"
            << int(MTUpdater::OTHER);
        QTest::newRow("not JSON") << Answer::Route << 200 << QByteArray("<html>moved</html>")
                                  << false << "" << 0;
        QTest::newRow("empty body") << Answer::Route << 200 << QByteArray() << false << "" << 0;
        // A valid manifest behind a status other than 200, here 404, 500 or 201, still fails.
        QTest::newRow("404 with a JSON body") << Answer::Route << 404 << newer << false << "" << 0;
        QTest::newRow("500 with a JSON body") << Answer::Route << 500 << newer << false << "" << 0;
        QTest::newRow("empty object")
            << Answer::Route << 200 << QByteArray("{}") << false << "" << 0;
        QTest::newRow("no version")
            << Answer::Route << 200 << QByteArray("{\"downloadURL\":\"https://k.example/k\"}")
            << false << "" << 0;
        QTest::newRow("empty version")
            << Answer::Route << 200 << manifestJson("", "https://k.example/k") << false << "" << 0;
        QTest::newRow("version not a string")
            << Answer::Route << 200 << QByteArray("{\"version\":2}") << false << "" << 0;
        QTest::newRow("array document")
            << Answer::Route << 200 << QByteArray("[\"1.0.5\"]") << false << "" << 0;
        // The limit is inclusive: a body of exactly kManifestSizeLimit bytes is read, and one more
        // byte makes the same manifest fail.
        QTest::newRow("manifest of 64 KiB")
            << Answer::Route << 200 << paddedTo(newer, MTUpdater::kManifestSizeLimit) << true
            << "1.0.5" << advice;
        QTest::newRow("manifest one byte over 64 KiB")
            << Answer::Route << 200 << paddedTo(newer, MTUpdater::kManifestSizeLimit + 1) << false
            << "" << 0;
        // A single byte after the object makes the whole body fail instead of the leading object
        // being used.
        QTest::newRow("trailing garbage")
            << Answer::Route << 200 << newer + "x" << false << "" << 0;
        QTest::newRow("201 with a JSON body") << Answer::Route << 201 << newer << false << "" << 0;
        QTest::newRow("cut body") << Answer::CutBody << 200 << newer << false << "" << 0;
        // The half that arrives is a whole manifest; the transfer still failed.
        QTest::newRow("cut body after a whole object")
            << Answer::CutBody << 200 << newer + QByteArray(newer.size() + 16, ' ') << false << ""
            << 0;
        // Only this row uses the 300 ms stall limit, so the hanging reply fails quickly.
        QTest::newRow("hang past the stall limit")
            << Answer::Hang << 200 << newer << false << "" << 0;
        QTest::newRow("not HTTP") << Answer::Garbage << 200 << newer << false << "" << 0;
        QTest::newRow("redirect followed")
            << Answer::Redirect << 200 << newer << true << "1.0.5" << advice;
        // The two paths redirect to each other; the check must end with a failure instead of
        // looping.
        QTest::newRow("redirect loop") << Answer::RedirectLoop << 200 << newer << false << "" << 0;
        // A redirect away from HTTP is not followed and counts as a failure.
        QTest::newRow("redirect to file:")
            << Answer::RedirectToOtherScheme << 200 << newer << false << "" << 0;
    }

    void reply() {
        QFETCH(Answer, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        QFETCH(QString, version);
        QFETCH(int, importance);

        TestMediaServer server;
        const std::string path = manifestPath();
        const std::string movedPath = "/moved/player.json";
        switch (answer) {
            case Answer::Route:
                server.setRoute(path, status, body.toStdString());
                break;
            case Answer::CutBody:
                server.setRoute(path, status, body.toStdString());
                server.setFault(path, Fault::CutBody);
                break;
            case Answer::Hang:
                server.setRoute(path, status, body.toStdString());
                server.setFault(path, Fault::Hang);
                break;
            case Answer::Garbage:
                // No route is set: the Garbage fault alone decides what the server answers.
                server.setFault(path, Fault::Garbage);
                break;
            case Answer::Redirect:
                server.setRedirect(path, movedPath);
                server.setRoute(movedPath, status, body.toStdString());
                break;
            case Answer::RedirectLoop:
                server.setRedirect(path, movedPath);
                server.setRedirect(movedPath, path);
                break;
            case Answer::RedirectToOtherScheme:
                server.setRedirect(path, "file:///etc/hostname");
                break;
        }
        // Routes, faults and redirects are all set before the server starts.
        server.start();

        MTUpdater updater(QString::fromStdString(server.baseUrl() + path));
        // The hang row ends by a short stall limit; on a loaded machine any
        // other reply may stall that long too, and gets the test's patience.
        updater.setTransferTimeout(answer == Answer::Hang ? 300ms : kovra::test::patience);
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        QSignalSpy failed(&updater, &MTUpdater::checkVersionFail);
        updater.checkForUpdate(false);
        // Waits for whichever signal comes first; the comparisons below then require exactly one
        // of them.
        QTRY_VERIFY_WITH_TIMEOUT(received.count() + failed.count() > 0, kovra::test::kTimeoutMs);

        // The first request always targets the manifest path. For a followed redirect there are
        // exactly two requests, the second to movedPath.
        QCOMPARE(server.requestTargets().at(0), path);
        if (answer == Answer::Redirect) {
            QCOMPARE(server.requestTargets().size(), size_t(2));
            QCOMPARE(server.requestTargets().at(1), movedPath);
        }
        QCOMPARE(received.count(), read ? 1 : 0);
        QCOMPARE(failed.count(), read ? 0 : 1);
        if (read) {
            const QList<QVariant> arguments = received.at(0);
            QCOMPARE(arguments.at(0).toString(), version);
            // The fourth signal argument carries the importance. The first is the version, the
            // second the download URL and the third the description.
            QCOMPARE(arguments.at(3).value<MTUpdater::IMPORTANCE>(),
                     MTUpdater::IMPORTANCE(importance));
        }
        // Only a newer version that was read opens a window.
        const bool shown = read && version == QLatin1String("1.0.5");
        // "same version" is read yet opens nothing, because 1.0.4 is not newer. Every failure row
        // opens nothing too.
        QCOMPARE(kovra::test::visibleWindows(),
                 shown ? QStringList{"UpdateAvailableDialog"} : QStringList{});
    }

    // The texts of the manifest reach the signal as they stand.
    void manifestTextsReachTheSignal() {
        TestMediaServer server;
        server.setRoute(
            manifestPath(), 200,
            "{\"version\":\"2.1.0\",\"downloadURL\":\"https://k.example/a b\","
            "\"importance\":\"advice\",\"description\":\"Neu: \\u00fcber\",\"extra\":1}");
        server.start();
        MTUpdater updater(QString::fromStdString(server.baseUrl() + manifestPath()));
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        updater.checkForUpdate(false);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kovra::test::kTimeoutMs);
        const QList<QVariant> arguments = received.at(0);
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("2.1.0"));
        QCOMPARE(arguments.at(1).toString(), QStringLiteral("https://k.example/a b"));
        // The literal is split so that 'b' is not taken as a further hex digit of the \xbc escape.
        QCOMPARE(arguments.at(2).toString(), QString::fromUtf8("Neu: \xc3\xbc"
                                                               "ber"));
        QCOMPARE(arguments.at(3).value<MTUpdater::IMPORTANCE>(), MTUpdater::ADVICE);
    }

    // A body that never ends fails once it passes the limit: the checker hangs
    // up instead of taking (and keeping) all it is sent.
    void endlessBodyFails_data() {
        QTest::addColumn<Framing>("framing");
        QTest::newRow("announced length of 10 GB") << Framing::HugeLength;
        QTest::newRow("chunked") << Framing::Chunked;
        QTest::newRow("until the connection closes") << Framing::UntilClose;
    }

    void endlessBodyFails() {
        QFETCH(Framing, framing);
        EndlessBodyServer server(framing);
        MTUpdater updater(server.url());
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        QSignalSpy failed(&updater, &MTUpdater::checkVersionFail);
        updater.checkForUpdate(false);
        // The signal may come before the socket closes, so the test first waits for the signal and
        // then for the hang-up.
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() + received.count() > 0, kovra::test::kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(server.clientHungUp(), kovra::test::kTimeoutMs);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(received.count(), 0);
        // What the sockets of both ends hold, far below what the server would send.
        QVERIFY2(server.sent() < 32 * 1024 * 1024, qPrintable(QString::number(server.sent())));
    }

    // A request that gets no answer at all fails instead of waiting for ever.
    void unreachableServerFails() {
        int port = 0;
        {
            TestMediaServer closed;
            closed.start();
            port = closed.port();
        }
        MTUpdater updater(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(manifestPath()));
        QSignalSpy failed(&updater, &MTUpdater::checkVersionFail);
        updater.checkForUpdate(false);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kovra::test::kTimeoutMs);
    }
};

KOVRA_UPDATER_TEST_MAIN(ManifestReplyTest)
#include "manifest_reply_test.moc"
