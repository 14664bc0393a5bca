// Server discovery: merging announcements, ageing, the reports they cause,
// and the UDP reader on a real loopback socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "report_recorder.h"
#include "server_manager.h"
#include "test_support.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
using test::ReportRecorder;
using test::StdoutCapture;

const std::string sender = "192.168.1.7";

std::string record(const std::string& id, const std::string& name, const std::string& ip, int port,
                   int life) {
    return R"({"id":")" + id + R"(","displayName":")" + name + R"(","systemType":"","ip":")" + ip +
           R"(","port":)" + std::to_string(port) + R"(,"Life":)" + std::to_string(life) + "}";
}

void sendDatagram(uint16_t port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
        static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// A manager driven step by step: announcements and ticks are handed to it
// directly, so no timing is involved.
class Discovery : public testing::Test {
protected:
    // Attached before any announcement, so the very first report is counted.
    Discovery() { recorder.attach(manager); }

    void announce(const std::string& text, const std::string& from = sender) {
        // Hands the text and sender straight to the merge step, as the UDP reader would after a
        // receive.
        manager.absorbAnnouncement({text, from});
    }
    void tick(int times = 1) {
        // Each ageServers call stands for one period of the refresh timer.
        for (int i = 0; i < times; ++i) manager.ageServers();
    }
    nlohmann::json servers() {
        // Serialises under serverListLock. An empty list gives "null", on which a later at()
        // throws and fails the test.
        std::lock_guard<std::mutex> guard(manager.serverListLock);
        return nlohmann::json::parse(manager.ServerArray.GetJson());
    }
    int lifeOf(size_t index) { return servers().at(index).at("Life").get<int>(); }

    ReportRecorder recorder;
    // Port 0, an hour between ticks, loopback. StartUDPListener is never called in this fixture,
    // so the list changes only through announce and tick.
    ServerManagerStruct manager{DiscoverySettings{0, 1h, INADDR_LOOPBACK}, nullptr};
};

TEST_F(Discovery, NewServerIsAppendedWithTheSenderAddressAndReported) {
    // An empty list is written as "null", not "[]".
    EXPECT_EQ(manager.ServerArray.GetJson(), "null");
    // The text has no ip, so the sender's address is stored. It has no Life either, so Life starts
    // at 3.
    announce(R"({"id":"a","displayName":"Den","systemType":"linux","port":8080})");
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(
        recorder.last().serverListJson,
        R"([{"id":"a","displayName":"Den","systemType":"linux","ip":"192.168.1.7","port":8080,"Life":3}])");
    EXPECT_EQ(recorder.last().manuallyAddedServerListJson, "null");
}

TEST_F(Discovery, AnnouncedAddressWinsOverTheSender) {
    announce(R"({"id":"a","ip":"10.1.1.1","port":1})");
    // Both the "ip" and the "IP" key are read, and a host name passes as an address.
    announce(R"({"id":"b","IP":"nas.local","port":2})");
    EXPECT_EQ(servers().at(0).at("ip"), "10.1.1.1");
    EXPECT_EQ(servers().at(1).at("ip"), "nas.local");
}

TEST_F(Discovery, NullDatagramIsAServerWithEveryDefault) {
    // The JSON null counts as a record with all defaults: empty texts, port 0, Life 3.
    announce("null");
    EXPECT_EQ(recorder.last().serverListJson, "[" + record("", "", sender, 0, 3) + "]");
}

TEST_F(Discovery, IdenticalAnnouncementOnlyRefreshesLife) {
    const std::string text = R"({"id":"a","Life":9})";
    announce(text);
    EXPECT_EQ(lifeOf(0), 9);
    // Life is 9 from the text and 7 after two ticks. The same text then sets it to 3 and, being
    // unchanged, makes no report.
    tick(2);
    EXPECT_EQ(lifeOf(0), 7);
    announce(text);
    EXPECT_EQ(lifeOf(0), 3) << "an identical announcement resets Life to 3, not to its own value";
    EXPECT_EQ(recorder.count(), 1u);
}

TEST_F(Discovery, ChangedAnnouncementReplacesTheRecordInPlace) {
    // Three reports follow: a, b, then the changed a. The tick between lowers b from 3 to 2
    // without a report, and the new a keeps index 0 with Life 3.
    announce(R"({"id":"a","displayName":"one"})");
    announce(R"({"id":"b"})");
    tick();
    announce(R"({"id":"a","displayName":"two"})");
    ASSERT_EQ(recorder.count(), 3u);
    EXPECT_EQ(recorder.last().serverListJson,
              "[" + record("a", "two", sender, 0, 3) + "," + record("b", "", sender, 0, 2) + "]");
}

TEST_F(Discovery, ServersWithoutIdShareOneRecord) {
    // A missing, a null and an empty id all count as id "", so the three texts overwrite one
    // record. Each differs from the one before in name or sender, so each one reports.
    announce(R"({"displayName":"x"})", "10.0.0.1");
    announce(R"({"id":null,"displayName":"y"})", "10.0.0.2");
    announce(R"({"id":"","displayName":"x"})", "10.0.0.1");
    EXPECT_EQ(recorder.count(), 3u);
    EXPECT_EQ(recorder.last().serverListJson, "[" + record("", "x", "10.0.0.1", 0, 3) + "]");
}

TEST_F(Discovery, SilentServerExpiresAtTheFourthTickAndAgesDownToTheFloor) {
    announce(R"({"id":"a"})");
    // Life falls from 3 to 0 over three ticks without a report. The fourth tick takes it to -1 and
    // reports the expiry.
    tick(3);
    EXPECT_EQ(lifeOf(0), 0);
    EXPECT_EQ(recorder.count(), 1u);
    tick();
    ASSERT_EQ(recorder.count(), 2u);
    EXPECT_EQ(recorder.last().serverListJson, "[" + record("a", "", sender, 0, -1) + "]");
    // From -1, nineteen ticks reach -20. Five more stop at -21, the floor, with no further report.
    tick(19);
    EXPECT_EQ(lifeOf(0), -20);
    tick(5);
    EXPECT_EQ(lifeOf(0), -21);
    EXPECT_EQ(recorder.count(), 2u) << "an expired server is reported once";
}

TEST_F(Discovery, ExpiredServerComesBackWithTheSameAnnouncement) {
    const std::string text = R"({"id":"a","port":5})";
    announce(text);
    // Six ticks take Life from 3 to -3, with one expiry report. The same text then reports again,
    // unlike the unexpired case above, and restores Life to 3.
    tick(6);
    ASSERT_EQ(recorder.count(), 2u);
    announce(text);
    ASSERT_EQ(recorder.count(), 3u);
    EXPECT_EQ(recorder.last().serverListJson, "[" + record("a", "", sender, 5, 3) + "]");
}

TEST_F(Discovery, SeveralExpiriesInOneTickMakeOneReport) {
    announce(R"({"id":"a"})");
    announce(R"({"id":"b"})");
    announce(R"({"id":"c","Life":10})");
    // Three announcement reports come first. At the fourth tick a and b both reach -1 in a single
    // report, while c, which started at 10, stands at 6.
    tick(4);
    EXPECT_EQ(recorder.count(), 4u);
    EXPECT_EQ(lifeOf(2), 6);
}

TEST_F(Discovery, AnnouncedLifeGivesTheStartingValue) {
    announce(R"({"id":"low","Life":-30})");
    announce(R"({"id":"neg","Life":-1})");
    // The first tick makes one report and lowers neg from -1 to -2. Low, at -30, already sits
    // under the -21 floor and stays there.
    tick();
    ASSERT_EQ(recorder.count(), 3u);
    EXPECT_EQ(lifeOf(0), -30) << "below the floor, never decreased";
    EXPECT_EQ(lifeOf(1), -2);
    tick();
    EXPECT_EQ(recorder.count(), 3u);
}

TEST_F(Discovery, DropsAnnouncementsItCannotUseWithALine) {
    // The first rejected text reuses the kept id with a string port, so a bad update must leave
    // the existing record untouched.
    announce(R"({"id":"kept","port":1})");
    StdoutCapture output;
    // An ip is refused when it holds a slash, a colon (IPv6 literals included), an @, a space, a ?
    // or a #, or is empty. Texts are also refused when they are empty, not JSON, followed by extra
    // bytes, or not an object.
    const std::vector<std::string> rejected = {R"({"id":"kept","port":"80"})",
                                               "",
                                               "not json",
                                               R"({"id":"x"} trailing)",
                                               "[]",
                                               R"({"id":"x","ip":"evil.example/path"})",
                                               R"({"id":"x","ip":"host:81"})",
                                               R"({"id":"x","ip":"user@host"})",
                                               R"({"id":"x","ip":"a b"})",
                                               R"({"id":"x","ip":""})",
                                               R"({"id":"x","ip":"fe80::1"})",
                                               R"({"id":"x","ip":"h?q"})",
                                               R"({"id":"x","ip":"h#f"})"};
    for (const std::string& text : rejected) announce(text);
    // Each rejected text writes one error line and causes no report or list change.
    EXPECT_EQ(output.linesStartingWith("Server Broadcast Message Error:  ").size(),
              rejected.size());
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_EQ(servers(), nlohmann::json::parse("[" + record("kept", "", sender, 1, 3) + "]"));
}

TEST_F(Discovery, RefusesSendersOutsideTheLocalNetwork) {
    StdoutCapture output;
    for (const char* from : {"8.8.8.8", "100.64.0.1", "172.32.0.1", "not an address", ""})
        announce(R"({"id":"far","port":1})", from);
    EXPECT_EQ(output.linesStartingWith("Server Broadcast Message Error:  ").size(), 5u);
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_EQ(manager.ServerArray.GetJson(), "null");
    announce(R"({"id":"near","port":1})", "10.1.2.3");
    EXPECT_EQ(recorder.count(), 1u);
}

TEST_F(Discovery, ErrorLinesDoNotRepeatTheSendersBytes) {
    StdoutCapture output;
    const std::string marker = "SenderWroteThis";
    // The first text is an unterminated object, the second has trailing bytes. Each error line
    // must give a byte position yet hold not even the first four letters the sender wrote.
    announce(R"({"id":"x","port":)" + marker);
    announce(R"({"id":"x"} )" + marker);
    const auto lines = output.linesStartingWith("Server Broadcast Message Error:  ");
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(marker.substr(0, 4)), std::string::npos) << line;
        EXPECT_NE(line.find("byte "), std::string::npos) << line;
    }
}

TEST_F(Discovery, ExpiredServersMakeRoomWhenTheListIsFull) {
    for (int i = 0; i < 512; ++i)
        announce(R"({"id":"s)" + std::to_string(i) + R"(","Life":)" + (i == 9 ? "-2" : "0") + "}");
    tick();  // every record has expired; s9 first (lowest Life)
    // 512 announcement reports plus one report for the tick's expiries gives 513.
    ASSERT_EQ(recorder.count(), 513u);
    StdoutCapture output;
    // Every slot has expired, so the newcomer takes the slot with the lowest Life, s9's at index
    // 9, with no warning. The list and serverInfoCache both stay at 512 entries, and s9 leaves
    // both.
    announce(R"({"id":"newcomer"})");
    EXPECT_EQ(output.linesStartingWith("UDP Warning:  ").size(), 0u);
    ASSERT_EQ(recorder.count(), 514u);
    EXPECT_EQ(manager.ServerArray.FindIndexByServerID("newcomer"), 9);
    EXPECT_EQ(manager.ServerArray.FindIndexByServerID("s9"), -1);
    EXPECT_EQ(manager.ServerArray.data->size(), 512u);
    {
        std::lock_guard<std::mutex> guard(manager.serverListLock);
        EXPECT_EQ(manager.serverInfoCache.size(), 512u);
        EXPECT_EQ(manager.serverInfoCache.count("s9"), 0u);
    }
    // The next newcomer takes the first of the equally old ones.
    announce(R"({"id":"second"})");
    // After the tick, every other record sits at -1, so the choice falls on s0 at index 0.
    EXPECT_EQ(manager.ServerArray.FindIndexByServerID("second"), 0);
}

// A report handler that throws once.
class ThrowingDelegate final : public ReloadViewDelegate {
public:
    // Counts before throwing, so the test can wait for each call. It throws on every call.
    void KovraReloadView() override {
        ++calls;
        throw std::runtime_error("handler failed");
    }
    std::atomic<int> calls{0};
};

// A real listener whose delegate throws on every report. The second datagram being merged at index
// 1 shows the reader kept going after the first throw.
TEST(DiscoveryRecovery, AThrowingReportHandlerDoesNotEndDiscovery) {
    ThrowingDelegate delegate;
    ServerManagerStruct manager{DiscoverySettings{0, 1h, INADDR_LOOPBACK}, nullptr};
    manager.reloadViewDelegate = &delegate;
    manager.StartUDPListener();
    // With port 0 in the settings, boundPort gives the port the listener actually got. A 0 here
    // means it is not listening.
    const uint16_t port = manager.boundPort();
    ASSERT_NE(port, 0);
    sendDatagram(port, R"({"id":"first"})");
    ASSERT_TRUE(test::waitUntil([&] { return delegate.calls == 1; }));
    // Still listening and merging after the handler threw.
    sendDatagram(port, R"({"id":"second"})");
    ASSERT_TRUE(test::waitUntil([&] { return delegate.calls == 2; }));
    // Takes the lock while reading the list the reader thread changes.
    std::lock_guard<std::mutex> guard(manager.serverListLock);
    EXPECT_EQ(manager.ServerArray.FindIndexByServerID("second"), 1);
}

TEST_F(Discovery, KeepsAtMost512ServersAndSaysSo) {
    // 512 distinct ids fill the list, none of them expired.
    for (int i = 0; i < 512; ++i) announce(R"({"id":"s)" + std::to_string(i) + R"("})");
    ASSERT_EQ(recorder.count(), 512u);
    StdoutCapture output;
    // The 513th id is dropped with one warning and no report.
    announce(R"({"id":"one-too-many"})");
    EXPECT_EQ(recorder.count(), 512u);
    EXPECT_EQ(output.linesStartingWith("UDP Warning:  ").size(), 1u);
    EXPECT_EQ(manager.ServerArray.FindIndexByServerID("one-too-many"), -1);
    // Known servers still change.
    announce(R"({"id":"s7","port":7})");
    EXPECT_EQ(recorder.count(), 513u);
    EXPECT_EQ(servers().at(7).at("port"), 7);
}

// A manager that reads a real socket on a free loopback port.
class DiscoveryOverUdp : public testing::Test {
protected:
    // Builds a fresh manager per test with the given tick period. The recorder is attached before
    // the listener starts, so no report can be missed.
    void start(std::chrono::milliseconds tickPeriod) {
        manager = std::make_unique<ServerManagerStruct>(
            DiscoverySettings{0, tickPeriod, INADDR_LOOPBACK}, nullptr);
        recorder.attach(*manager);
        manager->StartUDPListener();
        port = manager->boundPort();
        ASSERT_NE(port, 0);
    }

    ReportRecorder recorder;
    std::unique_ptr<ServerManagerStruct> manager;
    uint16_t port = 0;
};

TEST_F(DiscoveryOverUdp, ReportsAnAnnouncementWithTheSenderAddress) {
    start(1h);
    sendDatagram(port, R"({"id":"udp","displayName":"Attic","port":9000})");
    ASSERT_TRUE(recorder.waitForCount(1));
    EXPECT_EQ(recorder.last().serverListJson,
              "[" + record("udp", "Attic", "127.0.0.1", 9000, 3) + "]");
}

TEST_F(DiscoveryOverUdp, DropsAnOversizedDatagramAndKeepsListening) {
    StdoutCapture output;
    start(1h);
    // Valid JSON whose first 1024 bytes are valid JSON too: a truncated read
    // would take it for an announcement.
    std::string tooLong = R"({"id":"too-long"})";
    // 1025 bytes is one over the limit, while `fits` is exactly 1024, so both sides of the limit
    // are pinned.
    tooLong.resize(1025, ' ');
    std::string fits = R"({"id":"fits"})";
    fits.resize(1024, ' ');
    sendDatagram(port, tooLong);
    sendDatagram(port, fits);
    // Waits for the report of `fits`, which is sent second. The single error line and the count of
    // 1 then show the oversized datagram was dropped whole.
    ASSERT_TRUE(recorder.waitForCount(1));
    EXPECT_EQ(recorder.last().serverListJson, "[" + record("fits", "", "127.0.0.1", 0, 3) + "]");
    EXPECT_EQ(output.linesStartingWith("Server Broadcast Message Error:  ").size(), 1u);
    EXPECT_EQ(recorder.count(), 1u);
}

TEST_F(DiscoveryOverUdp, SilentServerExpiresOnTheTicker) {
    // With 20 ms ticks, the expiry report comes four ticks, roughly 80 ms, after the announcement.
    start(20ms);
    sendDatagram(port, R"({"id":"quiet"})");
    ASSERT_TRUE(recorder.waitForCount(2));
    auto reports = recorder.all();
    EXPECT_EQ(reports[0].serverListJson, "[" + record("quiet", "", "127.0.0.1", 0, 3) + "]");
    EXPECT_EQ(reports[1].serverListJson, "[" + record("quiet", "", "127.0.0.1", 0, -1) + "]");
    // It ages on without further reports.
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard<std::mutex> guard(manager->serverListLock);
        return (*manager->ServerArray.data)[0].Life == -21;
    }));
    EXPECT_EQ(recorder.count(), 2u);
}

TEST_F(DiscoveryOverUdp, EndsDiscoveryWhenThePortIsTaken) {
    // Binding port 0 on loopback takes a free port, which getsockname reads back. The manager is
    // then told to use that same, already held port.
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

    StdoutCapture output;
    manager = std::make_unique<ServerManagerStruct>(
        DiscoverySettings{ntohs(address.sin_port), 1h, INADDR_LOOPBACK}, nullptr);
    recorder.attach(*manager);
    manager->StartUDPListener();
    // The failed bind stops both the listener and the refresh timer.
    ASSERT_TRUE(output.waitForLines("udp listener stoped"));
    ASSERT_TRUE(output.waitForLines("stop refresh timer"));
    EXPECT_EQ(manager->boundPort(), 0);

    std::vector<std::string> lines;
    // Keeps only error, warning and stop lines. There must be four: an Error first, a UDP Warning
    // second, then the two stop lines.
    for (const std::string& line : output.lines())
        if (line.rfind("Error:  ", 0) == 0 || line.rfind("UDP Warning:  ", 0) == 0 ||
            line == "udp listener stoped" || line == "stop refresh timer")
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Error:  ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("UDP Warning:  ", 0), 0u) << lines[1];
    close(holder);

    // Manual servers still work and report.
    ServerItemStruct manual;
    // Only the address is set. The append still reports, with "null" for the discovered list,
    // since discovery never merged anything.
    manual.ServerIP = "10.0.0.3";
    manager->AppendManuallyAddedServerItem(manual);
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.last().serverListJson, "null");
}

}  // namespace
}  // namespace kovra
