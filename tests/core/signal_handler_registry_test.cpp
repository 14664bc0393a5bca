// The callback registry between the core and the shell's handlers.
#include "signal_handler_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks that each SignalHandler setter installs one C function pointer per report kind, and that
// each SignalHandler_Refresh call passes its two texts to the handler installed for that kind. The
// record functions copy both arguments into file-level vectors, which the fixture clears before
// and after every test. TearDown puts nullptr back in all three slots, so a handler installed by
// one test cannot receive another test's reports. The checks compare the recorded pairs by value
// and in call order, including a text with non-ASCII bytes, so the strings must arrive unchanged.
struct Call {
    std::string first, second;
    bool operator==(const Call& other) const {
        return first == other.first && second == other.second;
    }
};

// These vectors have no lock; the thread test joins its thread before reading, so they are never
// touched by two threads at once.
std::vector<Call> serverCalls, rootCalls, contentCalls, replacementCalls;

void recordServer(const char* a, const char* b) { serverCalls.push_back({a, b}); }
void recordRoot(const char* a, const char* b) { rootCalls.push_back({a, b}); }
void recordContent(const char* a, const char* b) { contentCalls.push_back({a, b}); }
void recordReplacement(const char* a, const char* b) { replacementCalls.push_back({a, b}); }

class SignalHandlerRegistry : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override {
        // Only three slots exist, so recordReplacement, which is installed only as the server-list
        // handler, is also removed when this slot is reset.
        SignalHandler_SetRefreshServerListCallback(nullptr);
        SignalHandler_SetRefreshRootFileListCallback(nullptr);
        SignalHandler_SetRefreshContentFileListCallback(nullptr);
        clear();
    }
    static void clear() {
        serverCalls.clear();
        rootCalls.clear();
        contentCalls.clear();
        replacementCalls.clear();
    }
};

TEST_F(SignalHandlerRegistry, DropsReportsWhileNoHandlerIsInstalled) {
    SignalHandler_RefreshServerList("null", "null");
    SignalHandler_RefreshRootFileList("null", "null");
    SignalHandler_RefreshContentFileList("null", "null");
    EXPECT_TRUE(serverCalls.empty() && rootCalls.empty() && contentCalls.empty());
}

TEST_F(SignalHandlerRegistry, PassesEachReportToItsOwnHandlerUnchanged) {
    SignalHandler_SetRefreshServerListCallback(recordServer);
    SignalHandler_SetRefreshRootFileListCallback(recordRoot);
    SignalHandler_SetRefreshContentFileListCallback(recordContent);

    SignalHandler_RefreshServerList("[{\"id\":\"\xc3\xa9\"}]", "[]");
    SignalHandler_RefreshRootFileList("rootFolders", "rootFiles");
    SignalHandler_RefreshContentFileList("contentFolders", "contentFiles");

    EXPECT_EQ(serverCalls, (std::vector<Call>{{"[{\"id\":\"\xc3\xa9\"}]", "[]"}}));
    EXPECT_EQ(rootCalls, (std::vector<Call>{{"rootFolders", "rootFiles"}}));
    EXPECT_EQ(contentCalls, (std::vector<Call>{{"contentFolders", "contentFiles"}}));
}

TEST_F(SignalHandlerRegistry, ALaterHandlerReplacesAndNullSilences) {
    SignalHandler_SetRefreshServerListCallback(recordServer);
    SignalHandler_SetRefreshServerListCallback(recordReplacement);
    SignalHandler_RefreshServerList("a", "b");
    SignalHandler_SetRefreshServerListCallback(nullptr);
    SignalHandler_RefreshServerList("c", "d");
    EXPECT_TRUE(serverCalls.empty());
    EXPECT_EQ(replacementCalls, (std::vector<Call>{{"a", "b"}}));
}

TEST_F(SignalHandlerRegistry, ReportsFromAnotherThreadReachTheHandler) {
    SignalHandler_SetRefreshServerListCallback(recordServer);
    // The join orders the handler's push_back before the comparison below, which would otherwise
    // race with the discovery thread.
    std::thread discovery([] { SignalHandler_RefreshServerList("from", "thread"); });
    discovery.join();
    EXPECT_EQ(serverCalls, (std::vector<Call>{{"from", "thread"}}));
}

}  // namespace
