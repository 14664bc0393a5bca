// The listing, password check and playback-address entry functions, and the
// live-channel entries, through the public header in a process whose core was
// started with initKovra on a private data folder. ctest runs every test in a
// process of its own; run together, the tests share the core and so use
// server IDs and folders of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>

#include "http_client.h"
#include "kovra_core.h"
#include "loopback.h"
#include "signal_handler_registry.h"
#include "test_media_server.h"
#include "test_support.h"

namespace kovra {
namespace {

using Report = std::pair<std::string, std::string>;

// Drives the core's C entry functions against local test servers and checks what reaches the two
// list callbacks and the playback-address lookup. The environment registers recordRoot and
// recordContent, points the live-channel host at its own test server, and then starts the core
// once. Each test starts a media server, drains old reports, calls an entry, and reads what
// arrived with takeReports. The report vectors are only touched under reportLock, so callbacks and
// the test body can use them from any thread. Playback addresses follow the most recent content
// listing, so every test that lists uses a server ID of its own.
std::mutex reportLock;
std::vector<Report> rootReports;     // -- guarded by reportLock
std::vector<Report> contentReports;  // -- guarded by reportLock
// Set by one test so that the content callback throws after recording, which shows how the core
// recovers from a failing callback; the tests change it only between entry calls.
bool throwFromContentReports = false;

// Copies both JSON texts into strings at once, so the pointers need not outlive the call.
void recordRoot(const char* folders, const char* files) {
    std::lock_guard<std::mutex> guard(reportLock);
    rootReports.push_back({folders, files});
}

void recordContent(const char* folders, const char* files) {
    {
        std::lock_guard<std::mutex> guard(reportLock);
        contentReports.push_back({folders, files});
    }
    // Throws only after the push, so a listing whose first report fails still leaves that report
    // to be checked.
    if (throwFromContentReports) throw std::runtime_error("handler failed");
}

// Takes the reports made since the last call.
std::vector<Report> takeReports(std::vector<Report>& reports) {
    std::lock_guard<std::mutex> guard(reportLock);
    // The exchange leaves the vector empty, so the next call returns only newer reports.
    return std::exchange(reports, {});
}

// Turns an entry's text result into a string and releases it; "(null)" for none.
std::string taken(char* text) {
    // A null result maps to "(null)" rather than "", so a test can tell a missing result from an
    // empty text.
    if (!text) return "(null)";
    std::string copy = text;
    std::free(text);
    return copy;
}

// The report a listing sends when it resets both lists; a list that holds no data writes "null".
// Every content or root listing sends this first, and a failed one sends only this.
const Report kEmptied{"null", "null"};

// The core started once per process, and a test live service for the
// live-channel entries (its host is read once, at the first lookup).
class CoreEnvironment : public ::testing::Environment {
public:
    // The live service must start before its port goes into KOVRA_CNTV_HOST, and the variable must
    // be set before initKovra and any lookup, since the host is read once. The callbacks are
    // registered before initKovra so that reports are recorded from the start.
    void SetUp() override {
        liveService.start();
        setenv("KOVRA_CNTV_HOST", ("127.0.0.1:" + std::to_string(liveService.port())).c_str(), 1);
        SignalHandler_SetRefreshRootFileListCallback(recordRoot);
        SignalHandler_SetRefreshContentFileListCallback(recordContent);
        folders = std::make_unique<test::TempFolder>();
        // Discovery on a port of this process's own, never the real one.
        test::useFreeDiscoveryPort();
        initKovra((*folders / "data").c_str(), (*folders / "temp").c_str());
        // Read here, before any test lists, because tests run together share the core and an
        // earlier listing would fill the playback table. The report count shows that asking for an
        // address sends no content report.
        playbackUrlBeforeAnyListing = taken(callbackSignalHandlerGetLocalSharePlaybackUrl("f1"));
        reportsBeforeAnyListing = takeReports(contentReports).size();
    }

    test::TestMediaServer liveService;
    std::unique_ptr<test::TempFolder> folders;
    std::string playbackUrlBeforeAnyListing;
    size_t reportsBeforeAnyListing = 0;
};

// AddGlobalTestEnvironment takes ownership and returns the same pointer, which is kept so tests
// can read the environment's fields and its live service.
CoreEnvironment* core =
    static_cast<CoreEnvironment*>(::testing::AddGlobalTestEnvironment(new CoreEnvironment));

// A folder entry and a file entry in the wire form that listing replies use, with the size as a
// decimal string. The file ID holds a blank so that percent-encoding in playback addresses can be
// seen.
const char* const kFolder =
    R"({"fileId":"d1","filePath":"/v/Kids","fileSize":"0","isDir":true,"modTime":"m","name":"Kids","isFileBroken":false})";
const char* const kFile =
    R"({"fileId":"clip 1","filePath":"/v/clip.mp4","fileSize":"4","isDir":false,"modTime":"m","name":"clip.mp4","isFileBroken":false})";

class EntryListingTest : public ::testing::Test {
protected:
    // Drains reports left by the environment or by earlier tests in this process, so each test
    // sees only the reports its own calls make.
    void SetUp() override {
        server.start();
        takeReports(rootReports);
        takeReports(contentReports);
    }
    std::string playbackUrl(const char* fileID) {
        return taken(callbackSignalHandlerGetLocalSharePlaybackUrl(fileID));
    }

    test::TestMediaServer server;
};

// Uses the values saved by the environment: with no content listing yet, the address is an empty
// text rather than null, and no content report is sent.
TEST_F(EntryListingTest, PlaybackAddressBeforeAnyContentListingIsEmptyWithoutReport) {
    EXPECT_EQ(core->playbackUrlBeforeAnyListing, "");
    EXPECT_EQ(core->reportsBeforeAnyListing, 0u);
}

TEST_F(EntryListingTest, PasswordGateListingAndPlaybackOfAProtectedServer) {
    server.setPassword("secret");
    server.setListing("/v", 200, std::string("[") + kFolder + "," + kFile + "]");
    test::TempFolder media;
    std::ofstream(media / "clip.mp4") << "clip";
    server.addPlaybackFile("clip 1", media / "clip.mp4");
    const int port = server.port();

    // With no stored password the check gets 401; once the password for srv-gate is stored, the
    // same check gets 200.
    EXPECT_EQ(callbackSignalHandlerCheckServerPassword("srv-gate", "127.0.0.1", port), 401);
    callbackSignalHandlerSetPasswordForServer("srv-gate", "secret");
    EXPECT_EQ(callbackSignalHandlerCheckServerPassword("srv-gate", "127.0.0.1", port), 200);

    callbackSignalHandlerGetContentFileList("srv-gate", "127.0.0.1", port, "/v");
    std::vector<Report> reports = takeReports(contentReports);
    // One listing gives two content reports: the emptied lists first, then the folders and the
    // files in separate arrays.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], kEmptied);
    EXPECT_EQ(reports[1], Report(std::string("[") + kFolder + "]", std::string("[") + kFile + "]"));
    EXPECT_TRUE(takeReports(rootReports).empty());

    // The listing query percent-encodes the token, so its last two characters, each '=', appear as
    // %3D%3D. The playback address carries the token unencoded and the file ID's blank as %20.
    const std::string token = server.acceptedToken();
    EXPECT_EQ(server.requestTargets().back(),
              "/localshare/v1/playlist?filePath=%2Fv&token=" + token.substr(0, 22) + "%3D%3D");
    const std::string url = playbackUrl("clip 1");
    EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(port) +
                       "/localshare/v1/playback/clip%201?token=" + token);
    HttpReply played = httpGet(url, HttpBounds{});
    EXPECT_EQ(played.status, 200);
    EXPECT_EQ(played.body, "clip");

    // Only files from the last content listing get an address. Folders, IDs that differ in letter
    // case and unknown IDs all give an empty text.
    EXPECT_EQ(playbackUrl("d1"), "") << "a folder";
    EXPECT_EQ(playbackUrl("CLIP 1"), "") << "letter case differs";
    EXPECT_EQ(playbackUrl("unknown"), "");
}

TEST_F(EntryListingTest, RootListingReportsToItsOwnCallbackAndLeavesPlaybackAlone) {
    server.setListing("/c", 200, std::string("[") + kFile + "]");
    server.setListing("", 200, std::string("[") + kFolder + "]");
    callbackSignalHandlerGetContentFileList("srv-root-a", "127.0.0.1", server.port(), "/c");
    const std::string before = playbackUrl("clip 1");
    ASSERT_NE(before, "");

    test::TestMediaServer other;
    other.setListing("", 200, std::string("[") + kFolder + "]");
    other.start();
    callbackSignalHandlerGetRootFileList("srv-root-b", "127.0.0.1", other.port());
    std::vector<Report> reports = takeReports(rootReports);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], kEmptied);
    // The root report holds the folder array, and its file part stays "null" here. The request
    // asks for an empty filePath with an empty token, because no password was stored for
    // srv-root-b.
    EXPECT_EQ(reports[1], Report(std::string("[") + kFolder + "]", "null"));
    EXPECT_EQ(other.requestTargets(),
              std::vector<std::string>{"/localshare/v1/playlist?filePath=&token="});
    EXPECT_EQ(playbackUrl("clip 1"), before) << "only the content listing's server counts";
}

TEST_F(EntryListingTest, FailedContentListingReportsOnceAndEmptiesPlayback) {
    server.setListing("/ok", 200, std::string("[") + kFile + "]");
    callbackSignalHandlerGetContentFileList("srv-fail", "127.0.0.1", server.port(), "/ok");
    ASSERT_NE(playbackUrl("clip 1"), "");
    takeReports(contentReports);

    // The server has no listing for this path, so the listing fails. The core then reports only
    // the emptied lists, and the earlier file's address is gone.
    callbackSignalHandlerGetContentFileList("srv-fail", "127.0.0.1", server.port(), "/missing");
    EXPECT_EQ(takeReports(contentReports), std::vector<Report>{kEmptied});
    EXPECT_EQ(playbackUrl("clip 1"), "");
}

TEST_F(EntryListingTest, ManuallyAddedServersShareTheEmptyIDsPassword) {
    server.setPassword("manual-pw");
    callbackSignalHandlerSetPasswordForServer("", "manual-pw");
    // An empty ID and a null ID both find the password stored under the empty ID.
    EXPECT_EQ(callbackSignalHandlerCheckServerPassword("", "127.0.0.1", server.port()), 200);
    EXPECT_EQ(callbackSignalHandlerCheckServerPassword(nullptr, "127.0.0.1", server.port()), 200);
    // The ping carries the token in the same form as listings, with its trailing pair of '='
    // percent-encoded.
    EXPECT_EQ(server.requestTargets().back(),
              "/ping?token=" + server.acceptedToken().substr(0, 22) + "%3D%3D");
}

TEST_F(EntryListingTest, NullTextsReadAsEmpty) {
    server.setListing("", 200, std::string("[") + kFile + "]");
    // A null ID and a null path read as empty. One request goes out with an empty filePath, and
    // the usual two reports follow.
    callbackSignalHandlerGetContentFileList(nullptr, "127.0.0.1", server.port(), nullptr);
    EXPECT_EQ(takeReports(contentReports).size(), 2u);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requestTargets()[0].rfind("/localshare/v1/playlist?filePath=&token=", 0), 0u);
    EXPECT_EQ(playbackUrl(nullptr), "");

    testing::internal::CaptureStdout();
    // A null host leaves no address to contact, so the check prints the bracketed error line and
    // returns -1.
    EXPECT_EQ(callbackSignalHandlerCheckServerPassword(nullptr, nullptr, server.port()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[unusable server address]\n");
}

TEST_F(EntryListingTest, NoAnswerIsMinusOne) {
    test::RefusingPort refusing;
    testing::internal::CaptureStdout();
    // A refused connection makes the check return -1. Each of the two calls prints one error line,
    // so exactly two newlines reach stdout, and the failed listing sends only the emptied report.
    EXPECT_EQ(callbackSignalHandlerCheckServerPassword("srv-x", "127.0.0.1", refusing.port()), -1);
    callbackSignalHandlerGetContentFileList("srv-x", "127.0.0.1", refusing.port(), "/a");
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 2) << output;
    EXPECT_EQ(takeReports(contentReports), std::vector<Report>{kEmptied});
}

TEST_F(EntryListingTest, FailureInsideAListingIsRecoveredAndTheNextCallWorks) {
    server.setListing("/r", 200, std::string("[") + kFile + "]");
    throwFromContentReports = true;
    testing::internal::CaptureStderr();
    // The callback throws after its first report is recorded. The core writes a timestamped
    // recovery line to stderr naming the entry and returns instead of passing the exception on.
    callbackSignalHandlerGetContentFileList("srv-r", "127.0.0.1", server.port(), "/r");
    std::string error = testing::internal::GetCapturedStderr();
    throwFromContentReports = false;
    EXPECT_TRUE(
        std::regex_match(error, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} recovered in: )"
                                           R"(callback SignalHandler::getContentFileList\n)")))
        << error;
    // Only the emptied report arrived, since the throw came during it, and the lists stay emptied.
    EXPECT_EQ(takeReports(contentReports), std::vector<Report>{kEmptied});
    EXPECT_EQ(playbackUrl("clip 1"), "") << "the failed listing left its lists emptied";

    // Once the callback stops throwing, the same listing works again: both reports come, and the
    // file has an address.
    callbackSignalHandlerGetContentFileList("srv-r", "127.0.0.1", server.port(), "/r");
    EXPECT_EQ(takeReports(contentReports).size(), 2u);
    EXPECT_NE(playbackUrl("clip 1"), "");
}

TEST(EntryLiveChannels, CatalogueThroughTheEntry) {
    // The catalogue text is the same on each call, and its categories list the two group IDs in
    // this order.
    std::string first = taken(callbackSignalHandlerGetCNTV());
    EXPECT_EQ(taken(callbackSignalHandlerGetCNTV()), first);
    auto catalogue = nlohmann::json::parse(first);
    std::vector<std::string> groups;
    for (const auto& category : catalogue["categories"]) groups.push_back(category["channelID"]);
    EXPECT_EQ(groups, (std::vector<std::string>{"yangshi", "weishi"}));
}

TEST(EntryLiveChannels, LookupThroughTheEntryGoesToTheConfiguredHost) {
    core->liveService.setRoute(
        "/api2/live.do", 200,
        R"({"ack":"yes","hls_url":{"a":"http://h/audio.m3u8","b":"http://h/1.m3u8"}})");
    // From the two hls_url members, only the one under b appears, as a single hls address. The
    // request sends the channel name appended to a fixed prefix.
    EXPECT_EQ(taken(callbackSignalHandlerGetCNTVPlaybackInfo("cctv1")),
              R"({"ChannelID":"","ChannelName":"","Error":"",)"
              R"("PlaybackInfo":[{"UrlType":"hls","Url":"http://h/1.m3u8"}]})");
    EXPECT_EQ(core->liveService.requestTargets().back(),
              "/api2/live.do?channel=pa://cctv_p2p_hdcctv1");

    core->liveService.setRoute("/api2/live.do", 200, R"({"ack":"no"})");
    // With ack no, the entry returns an empty text. A null channel reads as empty, so the query is
    // the prefix alone.
    EXPECT_EQ(taken(callbackSignalHandlerGetCNTVPlaybackInfo(nullptr)), "");
    EXPECT_EQ(core->liveService.requestTargets().back(), "/api2/live.do?channel=pa://cctv_p2p_hd");
}

}  // namespace
}  // namespace kovra
