// Manually added servers: add, remove, their reports, and the stored list in a
// real store file.
#include <gtest/gtest.h>

#include <functional>

#include "report_recorder.h"
#include "server_manager.h"
#include "test_support.h"

namespace kovra {
namespace {

using namespace std::chrono_literals;
using test::ReportRecorder;
using test::StdoutCapture;
using test::TempFolder;

// The JSON expected for one manual record: empty id, displayName and systemType, then the given ip
// and port and Life 0, in this field order, because the test compares text. For example,
// manual("h", 1) gives {"id":"","displayName":"","systemType":"","ip":"h","port":1,"Life":0}.
std::string manual(const std::string& ip, int port) {
    return R"({"id":"","displayName":"","systemType":"","ip":")" + ip + R"(","port":)" +
           std::to_string(port) + R"(,"Life":0})";
}

// Only the address and port are set; every other field keeps its default.
ServerItemStruct added(const std::string& ip, int32_t port) {
    ServerItemStruct record;
    record.ServerIP = ip;
    record.ServerPort = port;
    return record;
}

class ManualServers : public testing::Test {
protected:
    ManualServers() { reopen(); }

    // A new store handle and manager on the same file, as after a restart.
    void reopen(size_t mapSize = KeyValueStore::defaultMapSize) {
        // The manager holds the store's raw pointer, so it is destroyed before the store.
        manager.reset();
        store.reset();
        std::string error;
        store = KeyValueStore::Open(folder / "kovra.db", 0600, 1s, error, mapSize);
        ASSERT_TRUE(store) << error;
        manager = std::make_unique<ServerManagerStruct>(DiscoverySettings{0, 1h, INADDR_LOOPBACK},
                                                        store.get());
        // A fresh recorder on each reopen, so counts after a restart start from zero.
        recorder = std::make_unique<ReportRecorder>();
        recorder->attach(*manager);
    }

    // The stored text, or "(absent)" when the bucket or key is missing.
    std::string stored() {
        std::string text = "(absent)";
        // The lambda fills `text` by reference; a missing bucket or key leaves "(absent)".
        store->View([&](StoreTransaction& transaction) -> std::string {
            if (auto bucket = transaction.Bucket("serverItemStructList"))
                if (auto value = bucket->Get("manuallyAddedServer")) text = std::string(*value);
            return "";
        });
        return text;
    }

    void putStored(const std::string& text) {
        store->Update([&](StoreTransaction& transaction) -> std::string {
            std::string error;
            // Writes beside the manager; the manager only sees the new text after reopen() reads
            // it back.
            auto bucket = transaction.CreateBucketIfNotExists("serverItemStructList", error);
            return bucket ? bucket->Put("manuallyAddedServer", text) : error;
        });
    }

    TempFolder folder;
    std::unique_ptr<ReportRecorder> recorder;  // outlives the manager
    // Declared before manager, so members are destroyed with the manager first and the store after
    // it.
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<ServerManagerStruct> manager;
};

// One scripted case. The steps run on the manager, reports is the number of reports expected,
// reported is checked only when that number is non-zero, and stored is the stored text or
// "(absent)".
struct ManualCase {
    const char* label;
    std::function<void(ServerManagerStruct&)> steps;
    size_t reports;
    std::string reported;  // manuallyAddedServerListJson of the last report
    std::string stored;
};

class ManualServerSteps : public ManualServers, public testing::WithParamInterface<ManualCase> {};

TEST_P(ManualServerSteps, ReportAndStoreTheList) {
    GetParam().steps(*manager);
    EXPECT_EQ(recorder->count(), GetParam().reports);
    if (GetParam().reports) {
        EXPECT_EQ(recorder->last().manuallyAddedServerListJson, GetParam().reported);
        // No case has discovered servers, so the discovered list is always reported as "null".
        EXPECT_EQ(recorder->last().serverListJson, "null");
    }
    EXPECT_EQ(stored(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    ManualServers, ManualServerSteps,
    testing::Values(
        ManualCase{"AddOne",
                   [](ServerManagerStruct& m) {
                       // One append gives one report and stores the same one-element array.
                       m.AppendManuallyAddedServerItem(added("10.0.0.1", 8080));
                   },
                   1, "[" + manual("10.0.0.1", 8080) + "]", "[" + manual("10.0.0.1", 8080) + "]"},
        ManualCase{"EmptyAddressChangesNothing",
                   [](ServerManagerStruct& m) { m.AppendManuallyAddedServerItem(added("", 80)); },
                   0, "", "(absent)"},
        ManualCase{"PortsAreTakenAsGiven",
                   [](ServerManagerStruct& m) {
                       // Ports 0 and -5 are kept as given, giving two reports and both entries in
                       // order.
                       m.AppendManuallyAddedServerItem(added("h", 0));
                       m.AppendManuallyAddedServerItem(added("h", -5));
                   },
                   2, "[" + manual("h", 0) + "," + manual("h", -5) + "]",
                   "[" + manual("h", 0) + "," + manual("h", -5) + "]"},
        ManualCase{"DuplicatesThenRemoveFirst",
                   [](ServerManagerStruct& m) {
                       m.AppendManuallyAddedServerItem(added("h", 1));
                       m.AppendManuallyAddedServerItem(added("h", 1));
                       // Equal entries are both kept; removing index 0 leaves one, after three
                       // calls and three reports.
                       m.RemoveManuallyAddedServerItemAtIndex(0);
                   },
                   3, "[" + manual("h", 1) + "]", "[" + manual("h", 1) + "]"},
        ManualCase{"RemoveKeepsTheOrderOfTheRest",
                   [](ServerManagerStruct& m) {
                       for (const char* ip : {"a", "b", "c"})
                           m.AppendManuallyAddedServerItem(added(ip, 1));
                       // Removing index 1 of [a, b, c] leaves [a, c] in their order, after four
                       // reports.
                       m.RemoveManuallyAddedServerItemAtIndex(1);
                   },
                   4, "[" + manual("a", 1) + "," + manual("c", 1) + "]",
                   "[" + manual("a", 1) + "," + manual("c", 1) + "]"},
        ManualCase{"RemovingTheLastGivesAnEmptyArray",
                   [](ServerManagerStruct& m) {
                       m.AppendManuallyAddedServerItem(added("h", 1));
                       // A list that has been emptied is "[]", unlike a list that was never
                       // filled.
                       m.RemoveManuallyAddedServerItemAtIndex(0);
                   },
                   2, "[]", "[]"},
        ManualCase{"RemovingFromANeverFilledListStoresNull",
                   [](ServerManagerStruct& m) { m.RemoveManuallyAddedServerItemAtIndex(0); }, 1,
                   "null", "null"},
        ManualCase{"IndexesOutOfRangeRemoveNothingButSaveAndReport",
                   [](ServerManagerStruct& m) {
                       m.AppendManuallyAddedServerItem(added("h", 1));
                       // For a list of size 1, the indexes -1, 1 and INT32_MIN are all out of
                       // range; each call still saves and reports, giving 1 + 3 = 4 reports.
                       m.RemoveManuallyAddedServerItemAtIndex(-1);
                       m.RemoveManuallyAddedServerItemAtIndex(1);
                       m.RemoveManuallyAddedServerItemAtIndex(INT32_MIN);
                   },
                   4, "[" + manual("h", 1) + "]", "[" + manual("h", 1) + "]"}),
    [](const testing::TestParamInfo<ManualCase>& info) { return info.param.label; });

TEST_F(ManualServers, RestartRestoresTheListInOrderWithoutAReport) {
    for (const char* ip : {"one", "two", "three"})
        manager->AppendManuallyAddedServerItem(added(ip, 7));
    // After a restart the three entries come back in the order they were added; restoring sends no
    // report, so the new recorder counts zero.
    reopen();
    EXPECT_EQ(recorder->count(), 0u);
    EXPECT_EQ(manager->ManuallyAddedServerArray.GetJson(),
              "[" + manual("one", 7) + "," + manual("two", 7) + "," + manual("three", 7) + "]");
}

TEST_F(ManualServers, RestoreKeepsTheEmptyStates) {
    const struct {
        std::string stored;
        std::string restored;
    } cases[] = {
        {"null", "null"},
        {"[]", "[]"},
        {"[" + manual("x", 1) + "]", "[" + manual("x", 1) + "]"},
        {"not json", "null"},
        {R"({"ip":"x"})", "null"},
        {R"([{"port":"1"}])", "null"},
    };
    // Each case overwrites the stored text and then restarts. Text that is not JSON, an object
    // instead of an array, or a port given as a string all restore as "null".
    for (const auto& c : cases) {
        putStored(c.stored);
        reopen();
        EXPECT_EQ(manager->ManuallyAddedServerArray.GetJson(), c.restored) << c.stored;
    }
}

TEST_F(ManualServers, AFailedSaveIsSaidAndTheChangeStaysInMemory) {
    // 64 << 10 is a 65536-byte map, which cannot hold an address of 200 << 10 = 204800 bytes.
    reopen(64 << 10);  // a store too small for what follows
    StdoutCapture output;
    manager->AppendManuallyAddedServerItem(added(std::string(200 << 10, 'h'), 1));
    // The failed save prints one error, the report is still sent, the entry stays in memory, and
    // the store is left untouched.
    EXPECT_EQ(output.linesStartingWith("Error:  ").size(), 1u);
    EXPECT_EQ(recorder->count(), 1u);
    EXPECT_EQ(manager->ManuallyAddedServerArray.data->size(), 1u);
    EXPECT_EQ(stored(), "(absent)");
}

TEST_F(ManualServers, ATextThatIsNotUtf8CannotBeSavedAndIsSaid) {
    StdoutCapture output;
    // A lone 0xff byte is not valid UTF-8, so the list cannot be turned into JSON. The report
    // carries an empty list text and nothing is stored.
    manager->AppendManuallyAddedServerItem(added("bad\xff", 1));
    EXPECT_EQ(output.linesStartingWith("Error:  ").size(), 1u);
    EXPECT_EQ(recorder->last().manuallyAddedServerListJson, "");
    EXPECT_EQ(stored(), "(absent)");
}

}  // namespace
}  // namespace kovra
