// The server entry functions in a real process: manual servers across
// restarts, discovery (on a free port of the test's own, and once on the
// real default port 25278), and the recovery guard.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include "entry_test_support.h"

namespace kovra::test {
namespace {

using ServersEntryTest = CoreDriverTest;
using Report = std::pair<std::string, std::string>;

// A manual server as reported: empty id, name and system type, Life 0, and the address and port as
// added.
std::string manual(const std::string& ip, int port) {
    return R"({"id":"","displayName":"","systemType":"","ip":")" + ip + R"(","port":)" +
           std::to_string(port) + R"(,"Life":0})";
}

// Like storedPasswords, with marker texts for a missing bucket or key.
std::string storedList(const std::string& database) {
    auto bucket = storeBucket(database, "serverItemStructList");
    if (!bucket) return "(no bucket)";
    auto value = bucket->find("manuallyAddedServer");
    return value == bucket->end() ? "(no key)" : value->second;
}

// Holds a UDP port on 127.0.0.1 while it lives; false from bound() when taken.
class HeldPort {
public:
    // Binds on loopback only, so it detects ports taken on 127.0.0.1. The socket is held until
    // destruction.
    explicit HeldPort(uint16_t port) : fd(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        isBound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~HeldPort() { close(fd); }
    bool bound() const { return isBound; }

private:
    int fd;
    bool isBound = false;
};

// Joins captured lines for a failure message.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST_F(ServersEntryTest, ManualServersComeBackAfterARestartAtTheFirstReport) {
    // Ports 0 and -1 are kept as given. Each add makes one report, with "null" for the discovered
    // list.
    DriverRun first =
        run({"init", "add", "10.0.0.1", "8080", "add", "nas.local", "0", "add", "10.0.0.3", "-1"});
    const std::string three = "[" + manual("10.0.0.1", 8080) + "," + manual("nas.local", 0) + "," +
                              manual("10.0.0.3", -1) + "]";
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(first.reports().size(), 3u);
    EXPECT_EQ(first.reports()[0], Report("null", "[" + manual("10.0.0.1", 8080) + "]"));
    EXPECT_EQ(first.reports()[2], Report("null", three));

    // Index 3 is past the three restored entries, so the remove changes nothing but still reports,
    // which shows the list that init restored.
    DriverRun second = run({"init", "mark", "remove", "3"});
    ASSERT_EQ(second.status, 0);
    // Every line except MARK itself comes after MARK, so init reported nothing.
    EXPECT_EQ(second.afterMark().size(), second.out.size() - 1) << "nothing reported at start";
    ASSERT_EQ(second.reports().size(), 1u);
    EXPECT_EQ(second.reports()[0], Report("null", three));
    EXPECT_EQ(storedList(databasePath()), three);
}

TEST_F(ServersEntryTest, AnEmptiedListStaysEmptyAcrossARestart) {
    // Removing the only entry leaves "[]", not "null". That is what gets stored and then restored.
    DriverRun first = run({"init", "add", "h", "1", "remove", "0"});
    ASSERT_EQ(first.reports().size(), 2u);
    EXPECT_EQ(first.reports()[1], Report("null", "[]"));
    EXPECT_EQ(storedList(databasePath()), "[]");

    DriverRun second = run({"init", "remove", "0"});
    ASSERT_EQ(second.reports().size(), 1u);
    EXPECT_EQ(second.reports()[0], Report("null", "[]"));
}

TEST_F(ServersEntryTest, RemovingFromANeverFilledListReportsAndStoresNull) {
    // A list that was never filled stays "null", both in the report and in the store, even after a
    // remove.
    DriverRun started = run({"init", "remove", "0"});
    ASSERT_EQ(started.reports().size(), 1u);
    EXPECT_EQ(started.reports()[0], Report("null", "null"));
    EXPECT_EQ(storedList(databasePath()), "null");
}

TEST_F(ServersEntryTest, EmptyAndNullAddressesChangeNothing) {
    // Null and empty addresses make no report. The out-of-range remove of -1 then reports once,
    // with both lists still "null".
    DriverRun started = run({"init", "add-null", "80", "add", "", "80", "mark", "remove", "-1"});
    ASSERT_EQ(started.status, 0);
    EXPECT_EQ(started.afterMark().size(), started.out.size() - 1) << "no report before the mark";
    ASSERT_EQ(started.reports().size(), 1u);
    EXPECT_EQ(started.reports()[0], Report("null", "null"));
}

TEST_F(ServersEntryTest, RecoveryGuardWritesOneLineAndTheNextCallWorks) {
    // With the throwing handler, each entry call writes one dated "recovered in" line to standard
    // error. The add of a stays in the list, the remove of index 5 changes nothing, and after
    // plain-reports the add of b reports both entries.
    DriverRun started = run({"init", "throwing-reports", "add", "a", "1", "remove", "5",
                             "plain-reports", "add", "b", "2"});
    ASSERT_EQ(started.status, 0);
    ASSERT_EQ(started.err.size(), 2u);
    EXPECT_TRUE(isDatedLine(started.err[0],
                            "recovered in: callback SignalHandler::appendManuallyAddedServer"))
        << started.err[0];
    EXPECT_TRUE(isDatedLine(started.err[1],
                            "recovered in: callback SignalHandler::removeManuallyAddedServer"))
        << started.err[1];
    // What was done before the failure stays done, and the lists are free again.
    ASSERT_EQ(started.reports().size(), 1u);
    EXPECT_EQ(started.reports()[0],
              Report("null", "[" + manual("a", 1) + "," + manual("b", 2) + "]"));
}

TEST_F(ServersEntryTest, DiscoveryReportsAnnouncementsWithTheRestoredManualServers) {
    // A first run stores m with port 9. The second run, held open, must report the announcement
    // together with that restored manual list.
    ASSERT_EQ(run({"init", "add", "m", "9"}).status, 0);
    auto player = start({"init", "hold"});
    ASSERT_TRUE(player->waitForLine("HOLDING"));
    sendAnnouncement(R"({"id":"lan","displayName":"NAS","systemType":"linux","port":8200})");
    // Waits for any report line. Closing standard input then ends "hold", and the driver exits
    // with 0.
    ASSERT_TRUE(player->waitForLine("REPORT\t", true));
    player->closeStdin();
    ASSERT_EQ(player->waitForExit(), 0);
    // Wraps the child's lines in a DriverRun so reports() can parse them.
    DriverRun seen{0, player->stdoutLines(), player->stderrLines()};
    ASSERT_EQ(seen.reports().size(), 1u);
    EXPECT_EQ(
        seen.reports()[0],
        Report(
            R"([{"id":"lan","displayName":"NAS","systemType":"linux","ip":"127.0.0.1","port":8200,"Life":3}])",
            "[" + manual("m", 9) + "]"));
}

// The one test on the real default port (its CTest entry holds the lock
// udp_25278): no KOVRA_DISCOVERY_PORT, and announcements to 25278 arrive.
TEST_F(ServersEntryTest, DefaultPortIs25278) {
    {
        // Kept in its own block, so the probe releases the port before the driver binds it.
        HeldPort probe(25278);
        ASSERT_TRUE(probe.bound())
            << "UDP port 25278 on 127.0.0.1 is taken by another program (a running player?); "
               "this test needs it free";
    }
    discoveryPort = 25278;
    auto player = start({"init", "hold"}, {{"KOVRA_DISCOVERY_PORT", ""}});
    ASSERT_TRUE(player->waitForLine("HOLDING"));
    sendAnnouncement(R"({"id":"default-port"})");
    ASSERT_TRUE(player->waitForLine("REPORT\t", true));
    player->closeStdin();
    ASSERT_EQ(player->waitForExit(), 0);
    DriverRun seen{0, player->stdoutLines(), player->stderrLines()};
    ASSERT_EQ(seen.reports().size(), 1u);
    // The announced id appearing in the discovered list shows the driver listened on 25278.
    EXPECT_NE(seen.reports()[0].first.find("default-port"), std::string::npos);
}

TEST_F(ServersEntryTest, ATakenPortEndsDiscoveryButManualServersWork) {
    // Holding the fixture's discovery port makes the driver's bind fail.
    HeldPort holder(discoveryPort);
    ASSERT_TRUE(holder.bound()) << "port " << discoveryPort << " was taken meanwhile";

    auto player = start({"init", "add", "m", "1", "hold"});
    ASSERT_TRUE(player->waitForLine("udp listener stoped"))
        << "port " << discoveryPort << "; the driver wrote:\n"
        << joinLines(player->stdoutLines()) << "and on standard error:\n"
        << joinLines(player->stderrLines());
    // Both the listener and the timer stop, and "hold" still runs afterwards.
    ASSERT_TRUE(player->waitForLine("stop refresh timer"));
    ASSERT_TRUE(player->waitForLine("HOLDING"));
    player->closeStdin();
    ASSERT_EQ(player->waitForExit(), 0);

    DriverRun seen{0, player->stdoutLines(), player->stderrLines()};
    ASSERT_FALSE(seen.out.empty());
    EXPECT_EQ(seen.out[0].rfind("Error:  ", 0), 0u) << seen.out[0];
    std::vector<std::string> discovery;
    // Leaves only the driver's diagnostic lines: an Error first, a UDP Warning second, then the
    // two stop lines.
    for (const std::string& line : seen.out)
        if (line.rfind("REPORT\t", 0) != 0 && line != "HOLDING") discovery.push_back(line);
    ASSERT_EQ(discovery.size(), 4u);
    EXPECT_EQ(discovery[1].rfind("UDP Warning:  ", 0), 0u) << discovery[1];
    // The add of m still reports once, with "null" for discovery.
    EXPECT_EQ(seen.reports(), (std::vector<Report>{{"null", "[" + manual("m", 1) + "]"}}));
}

}  // namespace
}  // namespace kovra::test
