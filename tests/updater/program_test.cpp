// The real program under X with its manifest address on the test server: a
// newer version opens the update dialog (found by its title, as a user sees
// it, and saved as a screenshot beside this test's binary); an equal one
// opens nothing. Each run has its own data, runtime and temporary folders and
// discovery port.
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <algorithm>

#include "private_locations.h"
#include "test_media_server.h"
#include "updater_test_support.h"
#include "x_windows.h"

using kovra::test::kTimeoutMs;
using kovra::test::manifestJson;
using kovra::test::manifestPath;
using kovra::test::patience;
using kovra::test::runXTool;
using kovra::test::TestMediaServer;
using kovra::test::waitFor;

namespace {

// Between two looks at the windows: each look runs xdotool. (QTRY would wait
// twice as long again on a failure.)
constexpr std::chrono::milliseconds kWindowPoll{100};

// The visible windows of `pid`: (title, id) sorted by title. The titles are
// read as UTF-8 (_NET_WM_NAME): "search --name" reads the Latin-1 WM_NAME,
// where a Chinese title does not match. An untitled window shows the
// application's name.
using WindowList = QList<QPair<QString, QString>>;
WindowList titledWindowsOf(qint64 pid) {
    WindowList windows;
    for (const QString& id : kovra::test::visibleWindowsOf(pid))
        windows << qMakePair(runXTool("xdotool", {"getwindowname", id}).trimmed(), id);
    std::sort(windows.begin(), windows.end());
    return windows;
}

int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours.size();
}

QStringList titles(const WindowList& windows) {
    QStringList result;
    for (const auto& window : windows) result << window.first;
    return result;
}

class Program {
public:
    Program(const QString& manifestUrl, const QByteArray& locale) {
        QProcessEnvironment environment = locations.processEnvironment();
        environment.insert("KOVRA_UPDATE_URL", manifestUrl);
        environment.insert("ALSA_CONFIG_PATH", KOVRA_TEST_ALSA_CONFIG);
        environment.insert("LC_ALL", QString::fromLatin1(locale));
        environment.insert("LANG", QString::fromLatin1(locale));
        environment.remove("LANGUAGE");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(KOVRA_PROGRAM), QStringList{});
        process.waitForStarted(kTimeoutMs);  // else the state stays "starting" without a loop
    }
    ~Program() {
        process.terminate();
        if (!process.waitForFinished(kTimeoutMs)) process.kill();
        process.waitForFinished(kTimeoutMs);
    }
    qint64 pid() const { return process.processId(); }
    bool running() const { return process.state() == QProcess::Running; }
    QByteArray howItEnded() const {
        return QStringLiteral("exit status %1, %2")
            .arg(process.exitCode())
            .arg(process.exitStatus() == QProcess::CrashExit ? "crashed" : "ended")
            .toUtf8();
    }

private:
    kovra::test::PrivateLocations locations;
    QProcess process;
};

}  // namespace

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void newerVersionOpensTheUpdateDialog_data() {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("title");
        QTest::newRow("English") << QByteArray("en_US.UTF-8")
                                 << "Kovra Media Player Update Available";
        QTest::newRow("Chinese") << QByteArray("zh_CN.UTF-8")
                                 << QString::fromUtf8("科瓦多媒体播放器有新版本了");
    }

    void newerVersionOpensTheUpdateDialog() {
        QFETCH(QByteArray, locale);
        QFETCH(QString, title);

        TestMediaServer server;
        server.setRoute(
            manifestPath(), 200,
            manifestJson("1.0.5", "https://kovra.example/Kovra-1.0.5.exe").toStdString());
        server.start();
        Program program(QString::fromStdString(server.baseUrl() + manifestPath()), locale);
        QVERIFY(server.waitForRequests(1, patience));
        QCOMPARE(server.requestTargets().at(0), std::string(manifestPath()));

        WindowList windows;
        QVERIFY2(
            waitFor(
                [&] { return titles(windows = titledWindowsOf(program.pid())).contains(title); },
                patience, kWindowPoll),
            qPrintable(titles(windows).join(" | ")));
        QCOMPARE(titles(windows), (QStringList{QStringLiteral("Kovra Media Player"), title}));

        // The dialog as drawn on the screen, once it is drawn: it is mapped
        // before the program has painted it.
        const WId dialog = WId(windows.at(1).second.toULongLong());
        QImage shot;
        QVERIFY2(waitFor(
                     [&] {
                         shot = QGuiApplication::primaryScreen()->grabWindow(dialog).toImage();
                         return colourCount(shot) > 16;
                     },
                     patience, kWindowPoll),
                 "the dialog looks empty");
        QCOMPARE(shot.size(), QSize(400, 108));
        const QString path = QStringLiteral("%1/update_dialog_%2.png")
                                 .arg(QCoreApplication::applicationDirPath(),
                                      QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(shot.save(path));
        QVERIFY2(program.running(), program.howItEnded().constData());
    }

    // Negative by nature: after the manifest was fetched and the main window
    // shows, no update dialog appears within a bounded look.
    void sameVersionOpensNothing() {
        TestMediaServer server;
        server.setRoute(
            manifestPath(), 200,
            manifestJson("1.0.4", "https://kovra.example/Kovra-1.0.4.exe").toStdString());
        server.start();
        Program program(QString::fromStdString(server.baseUrl() + manifestPath()), "en_US.UTF-8");
        QVERIFY(server.waitForRequests(1, patience));
        const QStringList mainOnly{QStringLiteral("Kovra Media Player")};
        QStringList shown;
        QVERIFY2(
            waitFor([&] { return (shown = titles(titledWindowsOf(program.pid()))) == mainOnly; },
                    patience, kWindowPoll),
            qPrintable(shown.join(" | ")));
        QElapsedTimer look;
        look.start();
        while (look.elapsed() < 3000) QCOMPARE(titles(titledWindowsOf(program.pid())), mainOnly);
        QVERIFY2(program.running(), program.howItEnded().constData());
    }
};

KOVRA_UPDATER_TEST_MAIN(ProgramTest)
#include "program_test.moc"
