// kovra-test-media-server: serves a local folder on 127.0.0.1 the way a LAN
// media server does, so the player can be tried without one.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "folder_share.h"
#include "test_media_server.h"

namespace {

const char kUsage[] =
    "Usage: kovra-test-media-server --root DIR [options]\n"
    "Serves DIR on 127.0.0.1 as a media server: listings, playback with byte ranges.\n"
    "  --root DIR            folder to share (read once, at start)\n"
    "  --port N              TCP port (default: any free port; the port is printed)\n"
    "  --password P          require the access token of P (salt: KOVRA_TOKEN_SALT)\n"
    "  --announce SECONDS    announce this server by UDP to 127.0.0.1 every SECONDS\n"
    "  --id ID               announced server ID (default kovra-test-media-server)\n"
    "  --name NAME           announced display name (default Kovra Test Media Server)\n"
    "  --system TYPE         announced system type: linux, windows or osx (default linux)\n"
    "  --announce-port N     UDP port announced to (default 25278)\n"
    "  --thumbnails MODE     thumbnail answers: none (404, the default), generated (a\n"
    "                        320x180 JPEG per file ID) or hang (never answered)\n"
    "  --help                show this text\n"
    "Stop it with Ctrl-C; it then prints how many thumbnails were asked for and\n"
    "the most requests that ran at once.\n";

int usageError(const std::string& message) {
    std::cerr << "kovra-test-media-server: " << message << "\n" << kUsage;
    return 2;
}

bool parsePort(const std::string& text, int& port, int lowest) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || value < lowest || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options = {{"--port", "0"},
                                                  {"--id", "kovra-test-media-server"},
                                                  {"--name", "Kovra Test Media Server"},
                                                  {"--system", "linux"},
                                                  {"--announce-port", "25278"},
                                                  {"--thumbnails", "none"}};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << kUsage;
            return 0;
        }
        static const char* known[] = {"--root",      "--port", "--password", "--announce",
                                      "--id",        "--name", "--system",   "--announce-port",
                                      "--thumbnails"};
        if (std::find(std::begin(known), std::end(known), option) == std::end(known))
            return usageError("unknown option " + option);
        if (i + 1 >= argc) return usageError(option + " needs a value");
        options[option] = argv[++i];
    }
    if (!options.count("--root")) return usageError("--root is required");
    if (!std::filesystem::is_directory(options["--root"]))
        return usageError(options["--root"] + " is not a folder");
    int port = 0;
    int announcePort = 0;
    int interval = 0;
    if (!parsePort(options["--port"], port, 0)) return usageError("bad --port");
    if (!parsePort(options["--announce-port"], announcePort, 1))
        return usageError("bad --announce-port");
    if (options.count("--announce") && !parsePort(options["--announce"], interval, 1))
        return usageError("bad --announce");
    const std::string thumbnails = options["--thumbnails"];
    if (thumbnails != "none" && thumbnails != "generated" && thumbnails != "hang")
        return usageError("bad --thumbnails");

    // Signals are taken by sigtimedwait below, on this thread only: block them
    // before the server starts its threads, which inherit the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    kovra::test::TestMediaServer server;
    if (options.count("--password")) server.setPassword(options["--password"]);
    server.setGeneratedThumbnails(thumbnails == "generated");
    if (thumbnails == "hang") server.setThumbnailAnswer(kovra::test::ThumbnailAnswer::Hang);
    const kovra::test::ShareSummary summary = kovra::test::shareFolder(server, options["--root"]);
    try {
        server.start(port);
    } catch (const std::exception& error) {
        std::cerr << "kovra-test-media-server: " << error.what() << "\n";
        return 1;
    }
    std::cout << "Listening on 127.0.0.1:" << server.port() << std::endl;
    std::cout << "Sharing " << summary.folders << " folders and " << summary.files << " files of "
              << options["--root"] << (options.count("--password") ? ", password required" : "")
              << std::endl;

    std::string announcement;
    if (interval > 0) {
        announcement = nlohmann::json{{"id", options["--id"]},
                                      {"displayName", options["--name"]},
                                      {"systemType", options["--system"]},
                                      {"ip", "127.0.0.1"},
                                      {"port", server.port()}}
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Receivers read at most 1024 bytes of a datagram.
        if (announcement.size() > 1024) return usageError("the announcement exceeds 1024 bytes");
        std::cout << "Announcing to 127.0.0.1:" << announcePort << " every " << interval << " s"
                  << std::endl;
    }
    for (;;) {
        if (interval > 0 &&
            !kovra::test::sendDatagram(static_cast<uint16_t>(announcePort), announcement))
            std::cerr << "kovra-test-media-server: announcement not sent" << std::endl;
        const timespec wait{interval > 0 ? interval : 3600, 0};
        if (sigtimedwait(&stopSignals, nullptr, &wait) > 0) break;
    }
    std::cout << server.thumbnailRequestCount() << " thumbnail requests, at most "
              << server.peakRunningRequests() << " requests at once" << std::endl;
    server.stop();
    return 0;
}
