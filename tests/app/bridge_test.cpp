// The bridge object on the real core: every slot's effect, texts as sent,
// results unchanged, reports before the slot returns, reports of the core's
// discovery thread reaching the scene on the GUI thread, and storms of them
// coalesced on the way.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SignalHandler.h"
#include "Startup.h"
#include "app_test_support.h"
#include "datagram_sender.h"
#include "kovra_core.h"
#include "signal_handler_registry.h"
#include "test_media_server.h"

namespace {

using kovra::apptest::waitFor;
using kovra::test::TestMediaServer;

const char* const kFolder =
    R"({"fileId":"d1","filePath":"/电影/Kids","fileSize":"0","isDir":true,"modTime":"m","name":"儿童 Kids","isFileBroken":false})";
const char* const kFile =
    R"({"fileId":"clip ü/1","filePath":"/电影/clip.mp4","fileSize":"4","isDir":false,"modTime":"m","name":"clip.mp4","isFileBroken":false})";

QJsonArray array(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).array(); }

// The bridge of the program, with the core started as main starts it.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge = SignalHandler::instance();
        kovra::startup::startCore();
    }
    SignalHandler* bridge = nullptr;
};

TEST_F(BridgeTest, ManualServersArriveAsSentAndReportBeforeTheSlotReturns) {
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    struct Case {
        QString ip;
        int port;
    };
    const Case cases[] = {
        {"127.0.0.1", 8080},
        {"fe80::1", 65535},
        {QString::fromUtf8("媒体服务器-ü.local"), 1},
        {"192.168.1.20 ", 2147483647},
    };
    int expected = 0;
    for (const Case& c : cases) {
        bridge->appendManuallyAddedServer(c.ip, c.port);
        ASSERT_EQ(spy.count(), ++expected) << c.ip.toStdString();  // no event processing
        const QJsonArray manual = array(spy.last().at(1).toString());
        ASSERT_EQ(manual.size(), expected);
        EXPECT_EQ(manual.last().toObject()["ip"].toString(), c.ip);
        EXPECT_EQ(manual.last().toObject()["port"].toInt(), c.port);
    }

    // Removal by index: the second goes, a bad index removes nothing but reports.
    bridge->removeManuallyAddedServer(1);
    ASSERT_EQ(spy.count(), ++expected);
    QJsonArray manual = array(spy.last().at(1).toString());
    ASSERT_EQ(manual.size(), 3);
    EXPECT_EQ(manual[1].toObject()["ip"].toString(), cases[2].ip);
    for (int bad : {-1, 3, 1000}) {
        bridge->removeManuallyAddedServer(bad);
        ASSERT_EQ(spy.count(), ++expected) << bad;
        EXPECT_EQ(array(spy.last().at(1).toString()).size(), 3) << bad;
    }
    // An empty address is no server: the core ignores it and reports nothing.
    bridge->appendManuallyAddedServer(QString(), 80);
    bridge->appendManuallyAddedServer("", 80);
    EXPECT_EQ(spy.count(), expected);
}

TEST_F(BridgeTest, PasswordCheckReturnsTheStatusUnchanged) {
    const QString password = QString::fromUtf8("pä55 wörd-密码");
    TestMediaServer server;
    server.setPassword(password.toStdString());
    server.start();
    TestMediaServer open;  // no password: every token passes
    open.start();
    TestMediaServer gone;
    gone.start();
    const int gonePort = gone.port();
    gone.stop();

    struct Case {
        QString serverID;
        QString stored;  // null: store nothing for this ID
        int port;
        int status;
    };
    const Case cases[] = {
        {QString::fromUtf8("srv-ü-1"), password, server.port(), 200},
        {"srv-2", "pa55 word", server.port(), 401},         // wrong password
        {"srv-3", password.toUpper(), server.port(), 401},  // case matters
        {"srv-4", "", server.port(), 401},                  // empty password: no token
        {"", password, server.port(), 200},                 // the manual servers' shared ID
        {"srv-5", QString(), server.port(), 401},
        {"srv-6", "", open.port(), 200},
        {"srv-7", password, gonePort, -1},  // nothing answers
    };
    for (const Case& c : cases) {
        if (!c.stored.isNull()) bridge->setPasswordForServer(c.serverID, c.stored);
        EXPECT_EQ(bridge->checkServerPassword(c.serverID, "127.0.0.1", c.port), c.status)
            << c.serverID.toStdString();
    }
}

TEST_F(BridgeTest, ListingsReportTwiceOrOnceBeforeTheSlotReturns) {
    TestMediaServer server;
    const QString folder = QString::fromUtf8("/电影/a b&c");
    server.setListing("", 200, std::string("[") + kFolder + "]");
    server.setListing(folder.toStdString(), 200, std::string("[") + kFolder + "," + kFile + "]");
    server.setListing("/broken", 500, "[]");
    server.start();
    QSignalSpy root(bridge, &SignalHandler::refreshRootFileList);
    QSignalSpy content(bridge, &SignalHandler::refreshContentFileList);

    bridge->getRootFileList(QString::fromUtf8("srv-é"), "127.0.0.1", server.port());
    ASSERT_EQ(root.count(), 2);
    EXPECT_EQ(root[0], (QList<QVariant>{"null", "null"}));
    EXPECT_EQ(array(root[1][0].toString())[0].toObject()["name"].toString(),
              QString::fromUtf8("儿童 Kids"));
    EXPECT_EQ(root[1][1].toString(), "null");
    EXPECT_EQ(content.count(), 0);

    bridge->getContentFileList(QString::fromUtf8("srv-é"), "127.0.0.1", server.port(), folder);
    ASSERT_EQ(content.count(), 2);
    EXPECT_EQ(content[0], (QList<QVariant>{"null", "null"}));
    EXPECT_EQ(array(content[1][0].toString()).size(), 1);
    EXPECT_EQ(array(content[1][1].toString())[0].toObject()["fileId"].toString(),
              QString::fromUtf8("clip ü/1"));
    // The folder path reached the server as the same UTF-8 text.
    EXPECT_NE(server.requestTargets().back().find("%E7%94%B5%E5%BD%B1"), std::string::npos)
        << server.requestTargets().back();

    // The playback address of a listed file, and none for another one.
    const QString url = bridge->getLocalSharePlaybackUrl(QString::fromUtf8("clip ü/1"));
    EXPECT_TRUE(
        url.startsWith(QString("http://127.0.0.1:%1/localshare/v1/playback/").arg(server.port())))
        << url.toStdString();
    EXPECT_EQ(bridge->getLocalSharePlaybackUrl("no such file"), "");
    EXPECT_EQ(bridge->getLocalSharePlaybackUrl(QString()), "");

    // Failed listings: the emptied lists only.
    struct Failure {
        QString path;
        int port;
    };
    TestMediaServer gone;
    gone.start();
    const int gonePort = gone.port();
    gone.stop();
    for (const Failure& f : {Failure{"/broken", server.port()}, Failure{"/missing", server.port()},
                             Failure{"/", gonePort}}) {
        content.clear();
        bridge->getContentFileList("srv", "127.0.0.1", f.port, f.path);
        ASSERT_EQ(content.count(), 1) << f.path.toStdString();
        EXPECT_EQ(content[0], (QList<QVariant>{"null", "null"}));
    }
    root.clear();
    bridge->getRootFileList("srv", "127.0.0.1", gonePort);
    ASSERT_EQ(root.count(), 1);
    EXPECT_EQ(root[0], (QList<QVariant>{"null", "null"}));
}

TEST_F(BridgeTest, LiveChannelsComeBackAsText) {
    const QJsonObject catalogue = QJsonDocument::fromJson(bridge->getCNTV().toUtf8()).object();
    QStringList ids;
    for (const QJsonValue& category : catalogue["categories"].toArray())
        ids << category.toObject()["channelID"].toString();
    EXPECT_TRUE(ids.contains("yangshi"));
    EXPECT_TRUE(ids.contains("weishi"));
}

TEST(BridgeLiveLookupTest, ChannelLookupPassesTheIdAndReturnsTheInformation) {
    TestMediaServer service;
    service.setRoute(
        "/api2/live.do", 200,
        R"({"ack":"yes","hls_url":{"hls1":"http://live.example/1.m3u8"},"flv_url":{"flv1":"http://live.example/1.flv"}})");
    service.start();
    // Read once, at the first lookup of this process.
    qputenv("KOVRA_CNTV_HOST", QByteArray("127.0.0.1:") + QByteArray::number(service.port()));
    SignalHandler* bridge = SignalHandler::instance();
    kovra::startup::startCore();

    const QString id = QString::fromUtf8("卫视 1");
    const QJsonObject info =
        QJsonDocument::fromJson(bridge->getChannelPlaybackInfo(id).toUtf8()).object();
    bool hls = false;
    for (const QJsonValue& entry : info["PlaybackInfo"].toArray())
        hls |= entry.toObject()["UrlType"].toString() == "hls" &&
               entry.toObject()["Url"].toString() == "http://live.example/1.m3u8";
    EXPECT_TRUE(hls);
    ASSERT_EQ(service.requestCount(), 1u);
    EXPECT_NE(service.requestTargets()[0].find("%E5%8D%AB%E8%A7%86"), std::string::npos)
        << service.requestTargets()[0];

    // A reply that is no live information gives the empty text.
    service.setRoute("/api2/live.do", 200, "not json");
    EXPECT_EQ(bridge->getChannelPlaybackInfo("cctv1"), "");
}

// Records on which thread the scene's handler ran and what it was given.
class HandlerProbe : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void record(const QString& servers, const QString& manual) {
        threads << QThread::currentThread();
        serverLists << servers;
        manualLists << manual;
    }
    QList<QThread*> threads;
    QStringList serverLists, manualLists;
};

TEST_F(BridgeTest, AnnouncementReachesTheScenesHandlerOnTheGuiThread) {
    QQmlEngine engine;
    HandlerProbe probe;
    engine.rootContext()->setContextProperty("SignalHandler", bridge);
    engine.rootContext()->setContextProperty("probe", &probe);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.2
        QtObject {
            property var connection: Connections {
                target: SignalHandler
                onRefreshServerList: probe.record(serverListJson, manuallyAddedServerListJson)
            }
        })",
                      QUrl::fromLocalFile("/nonexistent/handler.qml"));
    std::unique_ptr<QObject> scene(component.create());
    ASSERT_TRUE(scene) << component.errorString().toStdString();

    // A C++ receiver connected directly sees the emission on the same thread.
    QList<QThread*> directThreads;
    QObject::connect(
        bridge, &SignalHandler::refreshServerList, bridge,
        [&](const QString&, const QString&) { directThreads << QThread::currentThread(); },
        Qt::DirectConnection);

    const std::string name = "Kovra 服务器";
    const std::string announcement = R"({"id":"srv-announced","displayName":")" + name +
                                     R"(","systemType":"linux","ip":"127.0.0.1","port":4321})";
    const uint16_t port = qEnvironmentVariableIntValue("KOVRA_DISCOVERY_PORT");
    ASSERT_TRUE(kovra::test::sendDatagram(port, announcement));
    ASSERT_TRUE(waitFor([&] { return !probe.threads.isEmpty(); }));

    EXPECT_EQ(probe.threads[0], QThread::currentThread());
    ASSERT_FALSE(directThreads.isEmpty());
    EXPECT_EQ(directThreads[0], QThread::currentThread());
    const QJsonArray servers = array(probe.serverLists[0]);
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0].toObject()["id"].toString(), "srv-announced");
    EXPECT_EQ(servers[0].toObject()["displayName"].toString(), QString::fromStdString(name));
    EXPECT_EQ(probe.manualLists[0], "null");
}

TEST(BridgeRegistryTest, TextsOfEveryReportArriveAsSentOnTheGuiThread) {
    SignalHandler* bridge = SignalHandler::instance();
    using Report = void (*)(const char*, const char*);
    using Signal = void (SignalHandler::*)(QString, QString);
    struct Case {
        Report report;
        Signal signal;
    };
    const Case cases[] = {
        {SignalHandler_RefreshServerList, &SignalHandler::refreshServerList},
        {SignalHandler_RefreshRootFileList, &SignalHandler::refreshRootFileList},
        {SignalHandler_RefreshContentFileList, &SignalHandler::refreshContentFileList},
    };
    for (const Case& c : cases) {
        QSignalSpy spy(bridge, c.signal);
        c.report("[{\"name\":\"电影 ü\"}]", "");
        c.report(nullptr, "null");
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy[0][0].toString(), QString::fromUtf8("[{\"name\":\"电影 ü\"}]"));
        EXPECT_TRUE(spy[0][1].toString().isEmpty());
        EXPECT_TRUE(spy[1][0].toString().isNull());
        EXPECT_EQ(spy[1][1].toString(), "null");

        // From another thread: copies, emitted later on the GUI thread.
        QThread* emittedOn = nullptr;
        auto connection = QObject::connect(
            bridge, c.signal, bridge, [&] { emittedOn = QThread::currentThread(); },
            Qt::DirectConnection);
        std::string first = "erste ü", second = "二";
        std::unique_ptr<QThread> thread(QThread::create([&] {
            c.report(first.c_str(), second.c_str());
            first.assign(first.size(), 'x');  // the core's buffers go after the call
            second.assign(second.size(), 'x');
        }));
        thread->start();
        ASSERT_TRUE(thread->wait(60000));
        ASSERT_TRUE(waitFor([&] { return spy.count() == 3; }));
        EXPECT_EQ(emittedOn, QThread::currentThread());
        EXPECT_EQ(spy[2][0].toString(), QString::fromUtf8("erste ü"));
        EXPECT_EQ(spy[2][1].toString(), QString::fromUtf8("二"));
        QObject::disconnect(connection);
    }
}

// A storm of server-list reports from another thread while the GUI thread is
// busy: the waiting report is replaced, not queued, so the scene gets one
// delivery, with the last lists.
TEST(BridgeCoalescingTest, ReportsWaitingForTheGuiThreadAreReplacedByTheNewest) {
    SignalHandler* bridge = SignalHandler::instance();
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    QList<QThread*> threads;
    QObject::connect(
        bridge, &SignalHandler::refreshServerList, bridge,
        [&](const QString&, const QString&) { threads << QThread::currentThread(); },
        Qt::DirectConnection);
    constexpr int reports = 20000;
    auto storm = [](int from) {
        std::unique_ptr<QThread> thread(QThread::create([from] {
            for (int i = from; i < from + reports; ++i) {
                const std::string servers = "[" + std::to_string(i) + "]";
                // The last one ends with a null text, which stays null.
                SignalHandler_RefreshServerList(servers.c_str(),
                                                i + 1 < from + reports ? "[]" : nullptr);
            }
        }));
        thread->start();
        return thread;
    };

    // The GUI thread takes no events meanwhile.
    ASSERT_TRUE(storm(0)->wait(60000));
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), QString("[%1]").arg(reports - 1));
    EXPECT_TRUE(spy[0][1].toString().isNull());

    // The GUI thread takes events meanwhile: it ends on the last lists, on
    // its own thread.
    spy.clear();
    std::unique_ptr<QThread> running = storm(reports);
    ASSERT_TRUE(waitFor([&] { return running->isFinished(); }));
    ASSERT_TRUE(waitFor([&] {
        return !spy.isEmpty() && spy.last()[0].toString() == QString("[%1]").arg(2 * reports - 1);
    }));
    EXPECT_LE(spy.count(), reports);
    for (QThread* thread : threads) EXPECT_EQ(thread, QThread::currentThread());
}

// While another thread reports without pause, the GUI thread gets the newest
// lists only about ten times a second, leaving it free to draw; it still
// ends on the last report.
TEST(BridgeCoalescingTest, AStormReachesTheSceneOnlyAFewTimesASecond) {
    SignalHandler* bridge = SignalHandler::instance();
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    std::atomic<bool> stop{false};
    std::atomic<int> last{-1};
    std::thread storm([&] {
        for (int i = 0; !stop; ++i) {
            const std::string servers = "[" + std::to_string(i) + "]";
            SignalHandler_RefreshServerList(servers.c_str(), "[]");
            last = i;
        }
    });
    QElapsedTimer stormTime;
    stormTime.start();
    ASSERT_TRUE(waitFor([&] { return stormTime.elapsed() >= 2000; }));
    stop = true;
    storm.join();
    const qint64 seconds = (stormTime.elapsed() + 999) / 1000;
    ASSERT_TRUE(waitFor([&] {
        return !spy.isEmpty() && spy.last()[0].toString() == QString("[%1]").arg(last.load());
    }));
    // One delivery per tenth of a second at most, and the one after the storm.
    EXPECT_GE(spy.count(), 2);
    EXPECT_LE(spy.count(), seconds * 10 + 2);
}

// A report made on the GUI thread reaches the scene before the entry call
// returns, and a report of another thread that still waits, being older,
// never follows it.
TEST_F(BridgeTest, ManualAddDuringAStormIsShownAtOnceAndKept) {
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    const uint16_t port = qEnvironmentVariableIntValue("KOVRA_DISCOVERY_PORT");
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::thread neighbour([&] {
        for (int i = 0; !stop && i < 2000000; ++i) {
            const std::string announcement = R"({"id":"srv-)" + std::to_string(i % 50) +
                                             R"(","displayName":"name )" + std::to_string(i) +
                                             R"(","ip":"127.0.0.1","port":1})";
            if (kovra::test::sendDatagram(port, announcement)) ++sent;
        }
    });
    ASSERT_TRUE(waitFor([&] { return spy.count() > 20; }));

    const QString added[] = {"10.9.0.1", "10.9.0.2", "10.9.0.3"};
    for (const QString& address : added) {
        const int before = spy.count();
        bridge->appendManuallyAddedServer(address, 80);
        ASSERT_EQ(spy.count(), before + 1) << address.toStdString();  // no event processing
        EXPECT_TRUE(spy.last()[1].toString().contains(address));
        const int delivered = spy.count();
        // Every later report keeps it, whatever was waiting when it was added.
        ASSERT_TRUE(waitFor([&] { return spy.count() > delivered + 5; }));
        for (int i = delivered; i < spy.count(); ++i)
            ASSERT_TRUE(spy[i][1].toString().contains(address)) << i;
    }
    stop = true;
    neighbour.join();
    QCoreApplication::processEvents();
    for (const QString& address : added) EXPECT_TRUE(spy.last()[1].toString().contains(address));
}

// Runs the thread's events until a delivery of server lists posted before
// now has run, even one the pacing gap holds back. Nothing newer is reported
// meanwhile, which would replace what waits. Posted events run in order, so
// the delivery has run or set its timer (at most a gap long) before this
// timer of a whole gap is set; timers due together fire in order of their
// ends, and of their setting where the ends are equal.
void runEventsPastThePendingDelivery() {
    const auto passed = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [passed] { QTimer::singleShot(kServerListDeliveryGapMs, [passed] { *passed = true; }); },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return *passed; }));
}

// A report made on the GUI thread is emitted at once; a report of another
// thread that was still waiting, older than it, never reaches the scene.
TEST_F(BridgeTest, AReportMadeOnTheGuiThreadSupersedesTheOneWaitingFromAnother) {
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    auto reportFromAnotherThread = [](const char* servers) {
        std::thread([servers] { SignalHandler_RefreshServerList(servers, "[]"); }).join();
    };
    reportFromAnotherThread("[1]");
    ASSERT_TRUE(waitFor([&] { return spy.count() == 1; }));
    // Within the gap after that delivery: it waits. No events run meanwhile.
    reportFromAnotherThread("[2]");
    bridge->appendManuallyAddedServer("10.9.8.7", 80);
    ASSERT_EQ(spy.count(), 2);
    ASSERT_TRUE(spy.last()[1].toString().contains("10.9.8.7"));

    runEventsPastThePendingDelivery();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.last()[1].toString().contains("10.9.8.7"));
}

// Reports seen by a handler installed in the bridge's place, with the thread
// each came on. The handler is installed while the probe lives: however the
// test ends, at a failed ASSERT too, the bridge's handler is put back, a
// report the handler holds is let go, and the probe goes only once no report
// is inside the handler any more.
class CallbackProbe {
public:
    using Handler = void (*)(CallbackProbe& probe, const char* servers, const char* manual);
    explicit CallbackProbe(Handler handler);
    ~CallbackProbe();

    template <typename Condition>
    bool waitUntil(Condition condition) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kovra::test::patience, condition);
    }

    const Handler handler;
    const std::thread::id guiThread = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> discoveryServerLists;  // -- guarded by lock
    bool released = false;                          // -- guarded by lock
    bool forwarded = false;                         // -- guarded by lock
    int reportsInside = 0;                          // -- guarded by lock
    bool discoveryCameWhileHeld = false;            // -- GUI thread only
};

std::mutex installedProbeLock;
CallbackProbe* installedProbe = nullptr;  // -- guarded by installedProbeLock

// The core's handler while a probe is installed: passes each report to the
// probe's handler, or to the bridge once the probe is going. The probe is
// taken and counted in one step, so it cannot go between the two.
void throughInstalledProbe(const char* servers, const char* manual) {
    CallbackProbe* probe = nullptr;
    {
        std::lock_guard<std::mutex> guard(installedProbeLock);
        if (installedProbe) {
            probe = installedProbe;
            std::lock_guard<std::mutex> counted(probe->lock);
            ++probe->reportsInside;
        }
    }
    if (!probe) {
        refreshServerListCallback(servers, manual);
        return;
    }
    probe->handler(*probe, servers, manual);
    std::lock_guard<std::mutex> guard(probe->lock);
    --probe->reportsInside;
    probe->changed.notify_all();
}

CallbackProbe::CallbackProbe(Handler handler) : handler(handler) {
    std::lock_guard<std::mutex> guard(installedProbeLock);
    installedProbe = this;
    SignalHandler_SetRefreshServerListCallback(throughInstalledProbe);
}

CallbackProbe::~CallbackProbe() {
    SignalHandler_SetRefreshServerListCallback(refreshServerListCallback);
    {
        std::lock_guard<std::mutex> guard(installedProbeLock);
        installedProbe = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }
    EXPECT_TRUE(waitUntil([&] { return reportsInside == 0; }))
        << "a report is still inside the probe's handler";
}

// On the GUI thread, asks for an announcement and holds the report there
// until the discovery thread's report of it has come; records the latter.
void handlerWaitingForDiscovery(CallbackProbe& probe, const char* servers, const char*) {
    if (std::this_thread::get_id() != probe.guiThread) {
        std::lock_guard<std::mutex> guard(probe.lock);
        probe.discoveryServerLists.push_back(servers);
        probe.changed.notify_all();
        return;
    }
    const uint16_t port = qEnvironmentVariableIntValue("KOVRA_DISCOVERY_PORT");
    ASSERT_TRUE(kovra::test::sendDatagram(port, R"({"id":"srv-7","ip":"127.0.0.1","port":1})"));
    probe.discoveryCameWhileHeld =
        probe.waitUntil([&] { return !probe.discoveryServerLists.empty(); });
}

// A handler that takes long on the GUI thread (a password check over HTTP can
// take seconds) holds no report of the discovery thread back.
TEST_F(BridgeTest, DiscoveryReportsWhileAHandlerOnTheGuiThreadRuns) {
    CallbackProbe probe(handlerWaitingForDiscovery);
    callbackSignalHandlerAppendManuallyAddedServer("10.9.9.8", 80);
    ASSERT_TRUE(probe.discoveryCameWhileHeld);
    std::lock_guard<std::mutex> guard(probe.lock);
    EXPECT_NE(probe.discoveryServerLists[0].find("srv-7"), std::string::npos);
}

// Passes reports to the bridge; one of the discovery thread only after the
// test has released it, as a thread preempted there would.
void lingeringForwarder(CallbackProbe& probe, const char* servers, const char* manual) {
    if (std::this_thread::get_id() == probe.guiThread) {
        refreshServerListCallback(servers, manual);
        return;
    }
    {
        std::unique_lock<std::mutex> guard(probe.lock);
        probe.discoveryServerLists.push_back(servers);
        probe.changed.notify_all();
        probe.changed.wait_for(guard, kovra::test::patience, [&] { return probe.released; });
    }
    refreshServerListCallback(servers, manual);
    std::lock_guard<std::mutex> guard(probe.lock);
    probe.forwarded = true;
    probe.changed.notify_all();
}

// The discovery thread's report, built before a manual add but reaching the
// bridge after it, is older than what the scene has: it is dropped.
TEST_F(BridgeTest, AnOlderReportReachingTheBridgeLastIsDropped) {
    CallbackProbe probe(lingeringForwarder);
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    const uint16_t port = qEnvironmentVariableIntValue("KOVRA_DISCOVERY_PORT");
    ASSERT_TRUE(kovra::test::sendDatagram(port, R"({"id":"srv-1","ip":"127.0.0.1","port":1})"));
    ASSERT_TRUE(probe.waitUntil([&] { return !probe.discoveryServerLists.empty(); }));

    bridge->appendManuallyAddedServer("10.9.9.9", 80);
    ASSERT_EQ(spy.count(), 1);
    ASSERT_TRUE(spy.last()[1].toString().contains("10.9.9.9"));
    {
        std::lock_guard<std::mutex> guard(probe.lock);
        probe.released = true;
        probe.changed.notify_all();
    }
    ASSERT_TRUE(probe.waitUntil([&] { return probe.forwarded; }));
    runEventsPastThePendingDelivery();
    for (int i = 0; i < spy.count(); ++i)
        EXPECT_TRUE(spy[i][1].toString().contains("10.9.9.9")) << i;
}

// On the GUI thread, asks for an announcement and passes its own report to
// the bridge only once the discovery thread's newer report of it waits
// there; the discovery thread's reports pass at once.
void forwarderOvertakenByDiscovery(CallbackProbe& probe, const char* servers, const char* manual) {
    if (std::this_thread::get_id() != probe.guiThread) {
        refreshServerListCallback(servers, manual);
        std::lock_guard<std::mutex> guard(probe.lock);
        probe.forwarded = true;
        probe.changed.notify_all();
        return;
    }
    const uint16_t port = qEnvironmentVariableIntValue("KOVRA_DISCOVERY_PORT");
    ASSERT_TRUE(kovra::test::sendDatagram(port, R"({"id":"srv-8","ip":"127.0.0.1","port":1})"));
    probe.discoveryCameWhileHeld = probe.waitUntil([&] { return probe.forwarded; });
    refreshServerListCallback(servers, manual);
}

// A report made on the GUI thread is emitted at once, but a report of another
// thread that waits and is newer than it still follows: the scene ends on the
// newest lists.
TEST_F(BridgeTest, ANewerWaitingReportFollowsOneMadeOnTheGuiThread) {
    CallbackProbe probe(forwarderOvertakenByDiscovery);
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    bridge->appendManuallyAddedServer("10.9.9.7", 80);
    ASSERT_TRUE(probe.discoveryCameWhileHeld);
    ASSERT_EQ(spy.count(), 1);  // no event processing
    EXPECT_TRUE(spy.last()[1].toString().contains("10.9.9.7"));
    EXPECT_FALSE(spy.last()[0].toString().contains("srv-8"));

    runEventsPastThePendingDelivery();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.last()[0].toString().contains("srv-8"));
    EXPECT_TRUE(spy.last()[1].toString().contains("10.9.9.7"));
}

SignalHandlerListCallback lastSeen = nullptr;
void recordingHandler(const char* first, const char*) {
    lastSeen = recordingHandler;
    (void)first;
}

TEST(BridgeRegistryTest, ReportBeforeTheFirstInstanceIsDroppedAndLaterCallsRegisterNothing) {
    // Nothing is installed yet: the core's reports are lost without a fault.
    SignalHandler_RefreshServerList("[]", "[]");
    refreshContentFileListCallback("[]", "[]");

    SignalHandler* bridge = SignalHandler::instance();
    QSignalSpy spy(bridge, &SignalHandler::refreshServerList);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);  // nothing was queued either
    SignalHandler_RefreshServerList("a", "b");
    EXPECT_EQ(spy.count(), 1);

    // A handler installed after the first call stays installed through later calls.
    SignalHandler_SetRefreshServerListCallback(recordingHandler);
    EXPECT_EQ(SignalHandler::instance(), bridge);
    SignalHandler_RefreshServerList("c", "d");
    EXPECT_EQ(lastSeen, &recordingHandler);
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace

#include "bridge_test.moc"
