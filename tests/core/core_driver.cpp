// Runs the core's entry functions in a process of its own, as the player
// does, for tests of start-up, restarts, the database lock and exit status.
//
//   kovra_core_driver <dataFolder> <tempFolder> <command>...
//
// Commands, run in order:
//   init                  initKovra(dataFolder, tempFolder)
//   add <ip> <port>       callbackSignalHandlerAppendManuallyAddedServer
//   add-null <port>       the same with a null address
//   remove <index>        callbackSignalHandlerRemoveManuallyAddedServer
//   setpw <id> <pw>       callbackSignalHandlerSetPasswordForServer
//   setpw-null            the same with two null texts
//   token <id>            prints "TOKEN\t<token>"
//   throwing-reports      the server-list handler throws from now on
//   plain-reports         the server-list handler records again
//   mark                  prints "MARK"
//   hold                  prints "HOLDING", then waits until standard input ends
// Every server-list report is printed as "REPORT\t<serverList>\t<manualList>".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "kovra_core.h"
#include "password_manager.h"
#include "signal_handler_registry.h"

namespace {

std::mutex printLock;

void printLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(printLock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void recordServerList(const char* servers, const char* manual) {
    printLine(std::string("REPORT\t") + servers + "\t" + manual);
}

void throwingServerList(const char*, const char*) { throw std::runtime_error("handler failed"); }

[[noreturn]] void usage(const char* problem) {
    std::fprintf(stderr, "kovra_core_driver: %s\n", problem);
    std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) usage("needs <dataFolder> <tempFolder> <command>...");
    const char* dataFolder = argv[1];
    const char* tempFolder = argv[2];
    SignalHandler_SetRefreshServerListCallback(recordServerList);

    int next = 3;
    auto argument = [&]() -> const char* {
        if (next >= argc) usage("missing argument");
        return argv[next++];
    };
    while (next < argc) {
        const std::string command = argv[next++];
        if (command == "init") {
            initKovra(dataFolder, tempFolder);
        } else if (command == "add") {
            const char* ip = argument();
            callbackSignalHandlerAppendManuallyAddedServer(ip, std::atoi(argument()));
        } else if (command == "add-null") {
            callbackSignalHandlerAppendManuallyAddedServer(nullptr, std::atoi(argument()));
        } else if (command == "remove") {
            callbackSignalHandlerRemoveManuallyAddedServer(std::atoi(argument()));
        } else if (command == "setpw") {
            const char* id = argument();
            callbackSignalHandlerSetPasswordForServer(id, argument());
        } else if (command == "setpw-null") {
            callbackSignalHandlerSetPasswordForServer(nullptr, nullptr);
        } else if (command == "token") {
            printLine("TOKEN\t" + kovra::GetPasswordManager().getTokenForServer(argument()));
        } else if (command == "throwing-reports") {
            SignalHandler_SetRefreshServerListCallback(throwingServerList);
        } else if (command == "plain-reports") {
            SignalHandler_SetRefreshServerListCallback(recordServerList);
        } else if (command == "mark") {
            printLine("MARK");
        } else if (command == "hold") {
            printLine("HOLDING");
            char ignored[256];
            while (read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
            }
        } else {
            usage(("unknown command " + command).c_str());
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The core's threads run on; end without running static destructors under them.
    std::_Exit(0);
}
