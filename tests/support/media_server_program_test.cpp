// The standalone program, run as a real process over a real folder.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "folder_share.h"
#include "test_media_server.h"

// environ is handed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace kovra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Runs the media server program as a child process with its standard output captured through a
// pipe and its standard error sent to /dev/null; the destructor kills and reaps a child that is
// still running.
class Program {
public:
    explicit Program(const std::vector<std::string>& arguments) {
        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the child except the copy dup2'ed onto its
        // standard output, so the read end sees end of file once the child exits.
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv{const_cast<char*>(KOVRA_TEST_MEDIA_SERVER_PROGRAM)};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // A failed spawn leaves pid_ at -1, so waitForExit returns -1 and the destructor sends no
        // signal.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ~Program() {
        // With a zero limit a child still running is killed at once and then reaped.
        if (pid_ > 0) waitForExit(SIGKILL, 0s);
        if (out_ >= 0) ::close(out_);
    }

    // The next line the program prints; "" when none comes within `limit`.
    std::string readLine(std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // Reads until a newline is buffered; bytes after it stay in output_ for the next call.
        for (size_t end; (end = output_.find('\n')) == std::string::npos;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd entry{out_, POLLIN, 0};
            char chunk[1024];
            ssize_t n = 0;
            // A timeout, a poll error, end of file or a read error all give ""; a partial line
            // stays buffered.
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) != 1 ||
                (n = ::read(out_, chunk, sizeof chunk)) <= 0)
                return {};
            output_.append(chunk, static_cast<size_t>(n));
        }
        const size_t end = output_.find('\n');
        const std::string line = output_.substr(0, end);
        output_.erase(0, end + 1);
        return line;
    }

    // Sends `signal` (0: none), then waits up to `limit` for the exit; a program
    // still running then is killed. The exit status, or -1 when it did not exit.
    int waitForExit(int signal, std::chrono::milliseconds limit) {
        if (pid_ <= 0) return -1;
        if (signal) ::kill(pid_, signal);
        // waitpid blocks, so it runs on its own thread; a kill after the limit makes it return,
        // and the status then reads -1 because the child did not exit normally.
        auto exited = std::async(std::launch::async, [pid = pid_] {
            int status = 0;
            return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                          : -1;
        });
        if (exited.wait_for(limit) != std::future_status::ready) ::kill(pid_, SIGKILL);
        const int status = exited.get();
        // Cleared so the destructor does not wait again.
        pid_ = -1;
        return status;
    }

    // The port of the first line, "Listening on 127.0.0.1:<port>"; 0 when absent.
    int listeningPort() {
        const std::string line = readLine();
        const std::string prefix = "Listening on 127.0.0.1:";
        return line.rfind(prefix, 0) == 0 ? std::atoi(line.c_str() + prefix.size()) : 0;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

// Builds a fresh temporary share for each test: Movies with an empty Sub Folder and a 1000-byte
// clip, notes.txt, and two symbolic links that must be left out.
class MediaServerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kovra-share-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "Movies" / "Sub Folder");
        clip_.resize(1000);
        // Bytes vary with the offset, so a range read from the wrong place fails the body
        // comparison.
        for (size_t i = 0; i < clip_.size(); ++i) clip_[i] = static_cast<char>(i * 13);
        std::ofstream(root_ / "Movies" / "clip.mkv", std::ios::binary) << clip_;
        std::ofstream(root_ / "notes.txt") << "hello";
        // One link points out of the share at a system folder and the other at a file inside it;
        // neither may appear in a listing.
        fs::create_directory_symlink("/etc", root_ / "outside");
        fs::create_symlink(root_ / "notes.txt", root_ / "notes-link.txt");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    std::string clip_;
};

// Returns the parsed listing, or the JSON string "no listing" when the request fails or the status
// is not 200, so either can be compared; escapedFilePath must already be percent-encoded.
json listing(httplib::Client& client, const std::string& escapedFilePath,
             const std::string& token = "") {
    const auto reply =
        client.Get("/localshare/v1/playlist?filePath=" + escapedFilePath + "&token=" + token);
    if (!reply || reply->status != 200) return "no listing";
    return json::parse(reply->body);
}

TEST_F(MediaServerProgram, ServesAFolderAsListingsAndPlayableFiles) {
    Program program({"--root", root_.string()});
    const int port = program.listeningPort();
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20s);

    // Entries are sorted by name, so Movies comes before notes.txt.
    const json roots = listing(client, "");
    ASSERT_TRUE(roots.is_array()) << roots;
    ASSERT_EQ(roots.size(), 2u) << roots;  // the symbolic links are not shared
    EXPECT_EQ(roots[0]["fileId"], fileIdFor("Movies"));
    EXPECT_EQ(roots[0]["filePath"], "/Movies");
    EXPECT_EQ(roots[0]["fileSize"], "0");
    EXPECT_EQ(roots[0]["isDir"], true);
    EXPECT_EQ(roots[0]["name"], "Movies");
    EXPECT_EQ(roots[0]["isFileBroken"], false);
    EXPECT_TRUE(roots[0]["modTime"].is_string());
    EXPECT_EQ(roots[1]["filePath"], "/notes.txt");
    EXPECT_EQ(roots[1]["fileSize"], "5");
    EXPECT_EQ(roots[1]["isDir"], false);
    // Exactly the seven keys the share writes, with nothing extra.
    EXPECT_EQ(roots[1].size(), 7u);

    const json movies = listing(client, "%2FMovies");
    ASSERT_EQ(movies.size(), 2u) << movies;
    EXPECT_EQ(movies[0]["filePath"], "/Movies/Sub Folder");
    EXPECT_EQ(movies[0]["isDir"], true);
    EXPECT_EQ(movies[1]["name"], "clip.mkv");
    EXPECT_EQ(movies[1]["fileSize"], "1000");
    // The empty Sub Folder still has a listing, an empty array, rather than a 404.
    EXPECT_EQ(listing(client, "%2FMovies%2FSub%20Folder"), json::array());

    const std::string id = movies[1]["fileId"];
    EXPECT_EQ(id, fileIdFor("Movies/clip.mkv"));
    // bytes=10-19 is inclusive, so ten bytes from offset 10 are expected with status 206.
    const auto part =
        client.Get("/localshare/v1/playback/" + id + "?token=", {{"Range", "bytes=10-19"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, clip_.substr(10, 10));

    EXPECT_EQ(program.waitForExit(SIGTERM, 20s), 0);
}

TEST_F(MediaServerProgram, RequiresItsPasswordAndAnnouncesItself) {
    // A loopback UDP receiver bound to port 0; getsockname then reports the port the system chose,
    // which the program is told to announce to.
    const int receiver = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length), 0);

    Program program({"--root", root_.string(), "--password", "secret", "--announce", "1",
                     "--announce-port", std::to_string(ntohs(address.sin_port)), "--id", "srv-1",
                     "--name", "Test Box", "--system", "windows"});
    const int port = program.listeningPort();
    ASSERT_GT(port, 0);
    // Reads output up to the line starting with "Announcing" and checks that no line shows the
    // password; an empty line means none came in time and ends the loop.
    for (std::string line; !(line = program.readLine()).empty();) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        if (line.rfind("Announcing", 0) == 0) break;
    }

    const json expected = {{"id", "srv-1"},
                           {"displayName", "Test Box"},
                           {"systemType", "windows"},
                           {"ip", "127.0.0.1"},
                           {"port", port}};
    // Two datagrams must arrive, each within 20 seconds and each exactly the expected JSON.
    for (int i = 0; i < 2; ++i) {  // it keeps announcing
        pollfd entry{receiver, POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 20000), 1);
        char datagram[2048];
        const ssize_t n = ::recv(receiver, datagram, sizeof datagram, 0);
        ASSERT_GT(n, 0);
        EXPECT_EQ(json::parse(std::string(datagram, static_cast<size_t>(n))), expected);
    }
    ::close(receiver);

    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(20s);
    auto reply = client.Get("/ping?token=");
    ASSERT_TRUE(reply);
    // With a password set, an empty token is refused for ping and for listings alike.
    EXPECT_EQ(reply->status, 401);
    EXPECT_EQ(listing(client, ""), "no listing");
    // The token built from the default salt and the password must be accepted.
    reply = client.Get("/ping?token=" + accessToken(defaultTokenSalt(), "secret"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(listing(client, "", accessToken(defaultTokenSalt(), "secret")).size(), 2u);

    EXPECT_EQ(program.waitForExit(SIGINT, 20s), 0);
}

// Each case runs the program with no signal and checks its exit status: 0 for --help, and 2 for no
// root, a missing root, a non-numeric port, an announce interval of 0, an unknown option, or an
// option without its value.
TEST_F(MediaServerProgram, ExitsWithUsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"--root", (root_ / "missing").string()}, 2},
        {{"--root", root_.string(), "--port", "http"}, 2},
        {{"--root", root_.string(), "--announce", "0"}, 2},
        {{"--root", root_.string(), "--bogus", "1"}, 2},
        {{"--root"}, 2},
    };
    for (const auto& c : cases) {
        Program program(c.arguments);
        // PrintToString puts the failing argument list in the message.
        EXPECT_EQ(program.waitForExit(0, 20s), c.status) << ::testing::PrintToString(c.arguments);
    }
}

}  // namespace
}  // namespace kovra::test
