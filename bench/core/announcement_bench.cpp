// Announcements absorbed per second by the server manager (read, merge, and
// the two list texts that every report serialises), beside a bare nlohmann
// parse of the same datagram. "x_bare_parse" is the absorb's cost in bare
// parses.
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "reload_view.h"
#include "server_manager.h"

namespace {

using kovra::ServerManagerStruct;

constexpr int knownServers = 16;

std::string announcement(int server, int variant) {
    return R"({"id":"6f1c2a90-5d1e-4b7a-9c3e-)" + std::to_string(100000000000 + server) +
           R"(","displayName":"Living-room NAS )" + std::to_string(variant) +
           R"(","systemType":"linux","port":8200})";
}

// Builds both list texts as the core's report does, without a shell to call.
class SerialisingDelegate final : public kovra::ReloadViewDelegate {
public:
    explicit SerialisingDelegate(ServerManagerStruct& manager) : manager(manager) {}
    void KovraReloadView() override {
        std::lock_guard<std::mutex> guard(manager.serverListLock);
        bytes += manager.ServerArray.GetJson().size();
        bytes += manager.ManuallyAddedServerArray.GetJson().size();
    }
    size_t bytes = 0;

private:
    ServerManagerStruct& manager;
};

double bareParseNanoseconds(const std::string& datagram) {
    constexpr int rounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(nlohmann::json::parse(datagram));
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

void BM_BareJsonParse(benchmark::State& state) {
    const std::string datagram = announcement(3, 1);
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(datagram));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareJsonParse);

// Absorbs the messages in turn, from `first` on, and reports the cost of one
// beside a bare JSON parse of the first message.
void absorbInTurn(benchmark::State& state, ServerManagerStruct& manager,
                  const std::vector<kovra::serverMessageStruct>& messages, size_t first) {
    const double bare = bareParseNanoseconds(messages[0].message);
    size_t next = first;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        manager.absorbAnnouncement(messages[next]);
        next = (next + 1) % messages.size();
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations());
    state.counters["bare_parse_ns"] = bare;
    state.counters["x_bare_parse"] = spent.count() / static_cast<double>(state.iterations()) / bare;
}

// Every announcement changes a known server: read, merge, report, serialise.
// Without `serialise`, the same without a delegate: read and merge alone.
void absorbChanged(benchmark::State& state, bool serialise) {
    ServerManagerStruct manager({0, std::chrono::hours(1), INADDR_LOOPBACK}, nullptr);
    SerialisingDelegate delegate(manager);
    if (serialise) manager.reloadViewDelegate = &delegate;
    std::vector<kovra::serverMessageStruct> messages;
    for (int variant = 0; variant < 2; ++variant)
        for (int server = 0; server < knownServers; ++server)
            messages.push_back({announcement(server, variant), "192.168.1.20"});
    for (int server = 0; server < knownServers; ++server)
        manager.absorbAnnouncement(messages[server]);

    absorbInTurn(state, manager, messages, knownServers);
    benchmark::DoNotOptimize(delegate.bytes);
}

void BM_AbsorbChangedAnnouncement(benchmark::State& state) { absorbChanged(state, true); }
BENCHMARK(BM_AbsorbChangedAnnouncement);

void BM_AbsorbChangedAnnouncementUnreported(benchmark::State& state) {
    absorbChanged(state, false);
}
BENCHMARK(BM_AbsorbChangedAnnouncementUnreported);

// The common case: a server repeats itself, so only its Life is refreshed.
void BM_AbsorbRepeatedAnnouncement(benchmark::State& state) {
    ServerManagerStruct manager({0, std::chrono::hours(1), INADDR_LOOPBACK}, nullptr);
    SerialisingDelegate delegate(manager);
    manager.reloadViewDelegate = &delegate;
    std::vector<kovra::serverMessageStruct> messages;
    for (int server = 0; server < knownServers; ++server)
        messages.push_back({announcement(server, 0), "192.168.1.20"});
    for (const auto& message : messages) manager.absorbAnnouncement(message);

    absorbInTurn(state, manager, messages, 0);
}
BENCHMARK(BM_AbsorbRepeatedAnnouncement);

}  // namespace

BENCHMARK_MAIN();
