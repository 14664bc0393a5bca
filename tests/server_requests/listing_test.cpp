// A folder listing against the test media server: the request, the two
// reports and every way it can fail.
#include <gtest/gtest.h>

#include <functional>

#include "file_manager.h"
#include "loopback.h"
#include "test_media_server.h"

namespace kovra {
namespace {

using test::Fault;

// One reload's snapshot of the two lists as JSON text; equality compares both strings, so whole
// reports and vectors of reports can be checked with EXPECT_EQ.
struct Report {
    std::string folderListJson;
    std::string fileListJson;
    bool operator==(const Report& other) const {
        return folderListJson == other.folderListJson && fileListJson == other.fileListJson;
    }
};

// Lets gtest print a Report in failure messages as its two JSON strings.
std::ostream& operator<<(std::ostream& out, const Report& report) {
    return out << "(" << report.folderListJson << ", " << report.fileListJson << ")";
}

// Both lists serialize as "null" here; every listing in these tests reports this pair first,
// before any reply is read.
const Report kEmptied{"null", "null"};

// Records what the scene would receive at each reload of the lister.
class ReportRecorder final : public ReloadViewDelegate {
public:
    // Registers itself as the lister's reload delegate, so it must be built after the lister it
    // refers to; the fixture declares `lister` before `recorder` for that reason.
    explicit ReportRecorder(FileManagerStruct& lister) : lister_(lister) {
        lister_.reloadViewDelegate = this;
    }
    // Snapshots both lists as they stand at this reload, so later changes to the lister leave
    // recorded reports untouched. It dereferences FolderArray and FileArray, so both must be set
    // at every reload.
    void KovraReloadView() override {
        reports.push_back({lister_.FolderArray->GetJson(), lister_.FileArray->GetJson()});
        // The count passed is the number of reports so far, so the first reload passes 1.
        if (onReport) onReport(reports.size());
    }

    std::vector<Report> reports;
    // Optional hook run after each recorded report; a test uses it to start a second listing from
    // inside a reload.
    std::function<void(size_t)> onReport;

private:
    FileManagerStruct& lister_;
};

// The entries use the exact key order and field set the lister writes back, so reports can be
// compared as whole strings. The size of kFile2 is beyond 32-bit range and stays a string.
const char* const kFolder =
    R"({"fileId":"d1","filePath":"/Movies/Kids","fileSize":"0","isDir":true,"modTime":"m1","name":"Kids","isFileBroken":false})";
const char* const kFile1 =
    R"({"fileId":"f1","filePath":"/Movies/a.mkv","fileSize":"12","isDir":false,"modTime":"m2","name":"a.mkv","isFileBroken":false})";
const char* const kFile2 =
    R"({"fileId":"f2","filePath":"/Movies/b.mp4","fileSize":"9000000000","isDir":false,"modTime":"m3","name":"b.mp4","isFileBroken":true})";

class ListingTest : public ::testing::Test {
protected:
    // The server must be started before its port is read. The short exchange bounds let hanging
    // replies fail after 300 ms instead of the shipped 10 s.
    void SetUp() override {
        server.start();
        lister.ServerID = "S1";
        lister.IPAddress = "127.0.0.1";
        lister.Port = server.port();
        lister.requestBounds = test::shortExchangeBounds();
    }

    // Captures stdout around the call so tests can check what the lister printed. An empty token
    // is the case without a password.
    bool listFolder(const std::string& folderPath, const std::string& token = "") {
        lister.FolderPath = folderPath;
        testing::internal::CaptureStdout();
        bool result = lister.refreshPlaylistWithToken(token);
        output = testing::internal::GetCapturedStdout();
        return result;
    }

    test::TestMediaServer server;
    FileManagerStruct lister;
    // Declared after `lister` so its reference binds to an already constructed lister.
    ReportRecorder recorder{lister};
    std::string output;
};

// The reply mixes file, folder, file. Folders go to the folder list, and files keep their relative
// order in the file list.
TEST_F(ListingTest, SplitsTheReplyAndReportsTwice) {
    server.setListing("/Movies", 200,
                      std::string("[") + kFile1 + "," + kFolder + "," + kFile2 + "]");
    EXPECT_TRUE(listFolder("/Movies"));
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0], kEmptied);
    EXPECT_EQ(recorder.reports[1].folderListJson, std::string("[") + kFolder + "]");
    EXPECT_EQ(recorder.reports[1].fileListJson, std::string("[") + kFile1 + "," + kFile2 + "]");
    // A successful listing prints nothing.
    EXPECT_EQ(output, "");
}

TEST_F(ListingTest, SendsTheExactRequestTarget) {
    struct Case {
        const char* name;
        std::string folderPath;
        std::string token;
        std::string target;
    };
    // Every expected target starts with this prefix. Keys follow in sorted order, filePath before
    // token, and both are query-escaped: '/' to %2F, blank to '+', '=' to %3D.
    const std::string path = "/localshare/v1/playlist?";
    const Case cases[] = {
        {"roots without password", "", "", path + "filePath=&token="},
        {"slashes and padding", "/Movies/2024", "q83vEjRWeJq83vEjRWeJqw==",
         path + "filePath=%2FMovies%2F2024&token=q83vEjRWeJq83vEjRWeJqw%3D%3D"},
        {"blanks", "/My Movies/a b", "", path + "filePath=%2FMy+Movies%2Fa+b&token="},
        {"non-ASCII", "/\xE7\x94\xB5\xE5\xBD\xB1", "",
         path + "filePath=%2F%E7%94%B5%E5%BD%B1&token="},
        {"reserved characters", "/a&b=c?d#e+f%", "-_",
         path + "filePath=%2Fa%26b%3Dc%3Fd%23e%2Bf%25&token=-_"},
    };
    // Requests are cleared per case so the count covers only this case. The listing result is
    // ignored because only the sent target matters here.
    for (const auto& c : cases) {
        server.clearRequests();
        listFolder(c.folderPath, c.token);
        ASSERT_EQ(server.requestCount(), 1u) << c.name;
        EXPECT_EQ(server.requests()[0].target, c.target) << c.name;
    }
}

TEST_F(ListingTest, RepliesWithoutEntriesOrWithoutFiles) {
    struct Case {
        const char* name;
        std::string body;
        Report second;
    };
    const Case cases[] = {
        {"empty array", "[]", kEmptied},
        {"null", "null", kEmptied},
        {"folders only",
         std::string("[") + kFolder + "]",
         {std::string("[") + kFolder + "]", "null"}},
        {"files only", std::string("[") + kFile1 + "]", {"null", std::string("[") + kFile1 + "]"}},
    };
    // Reports are cleared per case, and setListing replaces the body for the reused path "/x".
    for (const auto& c : cases) {
        recorder.reports.clear();
        server.setListing("/x", 200, c.body);
        EXPECT_TRUE(listFolder("/x")) << c.name;
        ASSERT_EQ(recorder.reports.size(), 2u) << c.name;
        EXPECT_EQ(recorder.reports[0], kEmptied) << c.name;
        EXPECT_EQ(recorder.reports[1], c.second) << c.name;
    }
}

// Keys are matched without regard to letter case. Missing fields come back as empty strings or
// false, and the output uses the lister's own key names and order.
TEST_F(ListingTest, ReadsKeysIgnoringCaseAndPassesSizeOnAsString) {
    server.setListing("/x", 200, R"([{"FILEID":"f9","fileSize":"12","Name":"n"}])");
    EXPECT_TRUE(listFolder("/x"));
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(
        recorder.reports[1].fileListJson,
        R"([{"fileId":"f9","filePath":"","fileSize":"12","isDir":false,"modTime":"","name":"n","isFileBroken":false}])");
}

// Each case fails quietly: false, only the emptied report, nothing printed, and FileArray left as
// "null". A single bad entry or a numeric size rejects the whole reply, with no partial list.
TEST_F(ListingTest, SilentFailuresReportOnlyTheEmptiedLists) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        Fault fault;
    };
    const Case cases[] = {
        {"401", 401, "[]", Fault::None},
        {"404", 404, "[]", Fault::None},
        {"size as a bare number", 200, R"([{"fileId":"a","fileSize":12}])", Fault::None},
        {"one unreadable entry", 200, std::string("[") + kFile1 + R"(,{"isDir":"yes"}])",
         Fault::None},
        {"not an array", 200, R"({"fileId":"a"})", Fault::None},
        {"body cut short", 200, std::string("[") + kFile1 + "," + kFile2 + "]", Fault::CutBody},
    };
    for (const auto& c : cases) {
        recorder.reports.clear();
        server.setListing("/x", c.status, c.body);
        // Set in every case, so Fault::None clears the fault left on this route by the case
        // before.
        server.setFault("/localshare/v1/playlist", c.fault);
        EXPECT_FALSE(listFolder("/x")) << c.name;
        EXPECT_EQ(recorder.reports, std::vector<Report>{kEmptied}) << c.name;
        EXPECT_EQ(output, "") << c.name;
        EXPECT_EQ(lister.FileArray->GetJson(), "null") << c.name;
    }
}

// No listing was set for this path, so the server answers 404 and the listing fails like the 404
// case.
TEST_F(ListingTest, UnlistedFolderIs404) {
    EXPECT_FALSE(listFolder("/nowhere"));
    EXPECT_EQ(recorder.reports, std::vector<Report>{kEmptied});
}

// Transport failures differ from status failures by printing exactly one bracketed line ending in
// a newline.
TEST_F(ListingTest, FailedRequestsWriteOneLineOfErrors) {
    struct Case {
        const char* name;
        Fault fault;
    };
    for (const Case& c : {Case{"hang", Fault::Hang}, Case{"garbage", Fault::Garbage}}) {
        recorder.reports.clear();
        server.setListing("/x", 200, "[]");
        // A global fault hits every route, including the one just set.
        server.setGlobalFault(c.fault);
        EXPECT_FALSE(listFolder("/x")) << c.name;
        EXPECT_EQ(recorder.reports, std::vector<Report>{kEmptied}) << c.name;
        ASSERT_FALSE(output.empty()) << c.name;
        EXPECT_EQ(output.front(), '[') << c.name;
        EXPECT_EQ(output.substr(output.size() - 2), "]\n") << c.name;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name;
    }
}

// RefusingPort keeps the port bound but not listening, so the connection is refused. The printed
// line must not reveal the token or the request path.
TEST_F(ListingTest, NothingListeningWritesOneLineWithoutTheToken) {
    test::RefusingPort refusing;
    lister.Port = refusing.port();
    EXPECT_FALSE(listFolder("/x", "q83vEjRWeJq83vEjRWeJqw=="));
    EXPECT_EQ(recorder.reports, std::vector<Report>{kEmptied});
    EXPECT_EQ(output.front(), '[');
    // The search uses the token without its "==" padding, so an escaped copy ending in %3D%3D
    // would also be caught.
    EXPECT_EQ(output.find("q83vEjRWeJq83vEjRWeJqw"), std::string::npos);
    EXPECT_EQ(output.find("playlist"), std::string::npos);
}

TEST_F(ListingTest, UnusableServerAddressIsNeverSent) {
    // Port, path and query are appended to the host text. It is refused before any connection, so
    // the server records zero requests.
    lister.IPAddress = "127.0.0.1:" + std::to_string(server.port()) + "/evil?";
    EXPECT_FALSE(listFolder("/x"));
    EXPECT_EQ(recorder.reports, std::vector<Report>{kEmptied});
    EXPECT_EQ(output, "[unusable server address]\n");
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ListingTest, OversizedReplyFailsLikeABrokenExchange) {
    // A single kFile1 entry is already longer than 64 bytes, so the read exceeds the cap and the
    // printed message names that limit.
    lister.requestBounds.maxBodyBytes = 64;
    server.setListing("/x", 200, std::string("[") + kFile1 + "]");
    EXPECT_FALSE(listFolder("/x"));
    EXPECT_EQ(recorder.reports, std::vector<Report>{kEmptied});
    EXPECT_EQ(output, "[reply body larger than 64 bytes]\n");
}

// These are the defaults of a fresh lister, not the fixture's shortened bounds. 16u << 20 is
// 16777216 bytes.
TEST_F(ListingTest, ShippedBoundsAreTheListingBounds) {
    FileManagerStruct fresh;
    EXPECT_EQ(fresh.requestBounds.connect, std::chrono::seconds(10));
    EXPECT_EQ(fresh.requestBounds.exchange, std::chrono::seconds(10));
    EXPECT_EQ(fresh.requestBounds.overall, std::chrono::seconds(30));
    EXPECT_EQ(fresh.requestBounds.maxRedirects, 10);
    EXPECT_EQ(fresh.requestBounds.maxBodyBytes, 16u << 20);
}

TEST_F(ListingTest, FollowsARedirectToTheListing) {
    // The redirect is an absolute URL on the same server, so success requires following it.
    server.setRedirect("/localshare/v1/playlist", server.baseUrl() + "/moved", 302);
    server.setRoute("/moved", 200, std::string("[") + kFile1 + "]");
    EXPECT_TRUE(listFolder("/x"));
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[1].fileListJson, std::string("[") + kFile1 + "]");
}

// Expected report order: [0] outer emptied; then, inside the handler, [1] inner emptied and [2]
// inner result; finally [3] the outer result. After the inner call changed the lister's fields,
// the outer listing must still finish with its own server, port and folder.
TEST_F(ListingTest, ListingStartedByAReportHandlerDoesNotCorruptTheOneInProgress) {
    test::TestMediaServer other;
    other.setListing("/other", 200, std::string("[") + kFile2 + "]");
    other.start();
    server.setListing("/x", 200, std::string("[") + kFolder + "," + kFile1 + "]");

    // At the first report of the outer listing, the handler lists another
    // folder of another server on the same lister.
    recorder.onReport = [&](size_t count) {
        // Only the first report starts the inner listing, so its own reports (counts 2 and 3) do
        // not start it again.
        if (count != 1) return;
        lister.ServerID = "S2";
        lister.IPAddress = "127.0.0.1";
        lister.Port = other.port();
        lister.FolderPath = "/other";
        EXPECT_TRUE(lister.refreshPlaylistWithToken(""));
    };
    EXPECT_TRUE(listFolder("/x"));

    ASSERT_EQ(recorder.reports.size(), 4u);
    EXPECT_EQ(recorder.reports[1], kEmptied);
    EXPECT_EQ(recorder.reports[2].fileListJson, std::string("[") + kFile2 + "]");
    // The last report and the lister's state belong to the outer listing.
    EXPECT_EQ(recorder.reports[3].folderListJson, std::string("[") + kFolder + "]");
    EXPECT_EQ(recorder.reports[3].fileListJson, std::string("[") + kFile1 + "]");
    EXPECT_EQ(lister.ServerID, "S1");
    EXPECT_EQ(lister.Port, server.port());
    EXPECT_EQ(lister.FolderPath, "/x");
    // Items built from the final lists must carry the first server's port, so playback addresses
    // point at the server that was actually listed.
    auto manager = lister.GetPlaylistManager();
    ASSERT_EQ(manager->data.size(), 1u);
    EXPECT_EQ(manager->data[0].ItemID, "f1");
    EXPECT_EQ(manager->data[0].Port, server.port());
}

}  // namespace
}  // namespace kovra
