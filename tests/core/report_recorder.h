// Records the server-list reports of a test's own server manager: installed
// as its reload delegate, it builds the two texts as the core's report does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "reload_view.h"
#include "server_manager.h"
#include "test_support.h"

namespace kovra::test {

struct ServerListReport {
    std::string serverListJson;
    std::string manuallyAddedServerListJson;
};

class ReportRecorder final : public ReloadViewDelegate {
public:
    // Declare the recorder before the manager, so that it outlives the
    // manager's threads.
    void attach(ServerManagerStruct& observed) {
        manager = &observed;
        observed.reloadViewDelegate = this;
    }

    void KovraReloadView() override {
        ServerListReport report;
        {
            std::lock_guard<std::mutex> guard(manager->serverListLock);
            report.serverListJson = manager->ServerArray.GetJson();
            report.manuallyAddedServerListJson = manager->ManuallyAddedServerArray.GetJson();
        }
        std::lock_guard<std::mutex> guard(lock);
        reports.push_back(std::move(report));
        arrived.notify_all();
    }

    size_t count() {
        std::lock_guard<std::mutex> guard(lock);
        return reports.size();
    }

    std::vector<ServerListReport> all() {
        std::lock_guard<std::mutex> guard(lock);
        return reports;
    }

    ServerListReport last() {
        std::lock_guard<std::mutex> guard(lock);
        return reports.empty() ? ServerListReport{} : reports.back();
    }

    // Waits until at least `wanted` reports have come.
    bool waitForCount(size_t wanted, std::chrono::milliseconds timeout = patience) {
        std::unique_lock<std::mutex> guard(lock);
        return arrived.wait_for(guard, timeout, [&] { return reports.size() >= wanted; });
    }

private:
    ServerManagerStruct* manager = nullptr;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<ServerListReport> reports;  // -- guarded by lock
};

}  // namespace kovra::test
