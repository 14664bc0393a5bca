// Start-up of the program beside a bare QQuickView that shows an empty white
// 1100x600 root (startup_bare_view), measured from outside, so that neither
// program carries anything for the measurement:
//
// - time to first frame: from just before fork() until the process's
//   top-level window (found by _NET_WM_PID) is viewable and its pixel at
//   (900, 300) reads white. Both windows are white there only once their
//   first frame has been swapped: the X window has no background of its own
//   and the benchmark's Xvfb has a black root (-br) and no window manager.
//   The time at which the window became viewable is reported beside it.
// - resident memory at idle: VmRSS once it has stayed within 1% for one
//   second after the first frame (at most ten seconds).
//
// The two programs alternate within one run (ABBA order, so neither always
// goes first) on an Xvfb of the benchmark's own; every start of the program
// gets fresh data, runtime and temporary folders, its own discovery port and
// an update address on 127.0.0.1 where nothing answers. Counters give the
// median, minimum and maximum of each program and of the per-round ratios.
//   build/bench/startup/startup_bench [--benchmark_filter=...]
// The round count is the benchmark's argument (10).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "free_udp_port.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string displayName;
Display* display = nullptr;
pid_t xvfb = -1;

int ignoreXErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go

void startXvfb() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    xvfb = fork();
    if (xvfb == 0) {
        dup2(fds[1], 3);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-br",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    displayName = ":" + number;
    display = XOpenDisplay(displayName.c_str());
    if (!display) throw std::runtime_error("cannot open " + displayName);
    XSetErrorHandler(ignoreXErrors);
}

Window windowOf(pid_t pid) {
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) == Success &&
            data && items == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(pid)) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

bool drawnWhite(Window window) {
    XImage* image = XGetImage(display, window, 900, 300, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool white = (XGetPixel(image, 0, 0) & 0xffffff) == 0xffffff;
    XDestroyImage(image);
    return white;
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void closeWindow(Window window) {
    // What a window manager sends when the user closes the window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int removeEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

struct Start {
    double mappedMs = 0;  // the window became viewable
    double firstFrameMs = 0;
    double idleMiB = 0;
};

Start measure(const char* program) {
    char folder[] = "/tmp/kovra-startup-XXXXXX";
    if (!mkdtemp(folder)) throw std::runtime_error("mkdtemp");
    const std::string root = folder;
    for (const char* sub : {"/data", "/runtime", "/tmp"}) mkdir((root + sub).c_str(), 0700);
    const std::string port = std::to_string(kovra::test::freeUdpPort());

    const Clock::time_point begin = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", displayName.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        setenv("KOVRA_DISCOVERY_PORT", port.c_str(), 1);
        setenv("KOVRA_UPDATE_URL", ("http://127.0.0.1:" + port + "/player.json").c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }

    Start start;
    Window window = 0;
    const Clock::time_point deadline = begin + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        if (!window && (window = windowOf(pid)))
            start.mappedMs =
                std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        if (window && drawnWhite(window)) {
            start.firstFrameMs =
                std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));  // poll interval
    }

    long last = residentKiB(pid);
    Clock::time_point steadySince = Clock::now();
    const Clock::time_point idleDeadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < idleDeadline && Clock::now() - steadySince < std::chrono::seconds(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = residentKiB(pid);
        if (std::labs(now - last) * 100 > last) {
            last = now;
            steadySince = Clock::now();
        }
    }
    start.idleMiB = last / 1024.0;

    if (window) closeWindow(window);
    int status = 0;
    const Clock::time_point exitDeadline = Clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > exitDeadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    nftw(root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (start.firstFrameMs == 0)
        throw std::runtime_error(std::string(program) + ": no first frame");
    return start;
}

struct Spread {
    double median, min, max;
};

Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void report(benchmark::State& state, const std::string& name, const std::vector<double>& values) {
    const Spread s = spread(values);
    state.counters[name + "_med"] = s.median;
    state.counters[name + "_min"] = s.min;
    state.counters[name + "_max"] = s.max;
}

void BM_StartupBesideBareView(benchmark::State& state) {
    const int rounds = static_cast<int>(state.range(0));
    std::vector<double> kovraMs, bareMs, ratio, kovraMiB, bareMiB, memoryRatio, kovraMapped,
        bareMapped;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            Start kovra, bare;
            if (round % 4 == 0 || round % 4 == 3) {
                kovra = measure(KOVRA_PROGRAM);
                bare = measure(KOVRA_BARE_VIEW);
            } else {
                bare = measure(KOVRA_BARE_VIEW);
                kovra = measure(KOVRA_PROGRAM);
            }
            kovraMapped.push_back(kovra.mappedMs);
            bareMapped.push_back(bare.mappedMs);
            kovraMs.push_back(kovra.firstFrameMs);
            bareMs.push_back(bare.firstFrameMs);
            ratio.push_back(kovra.firstFrameMs / bare.firstFrameMs);
            kovraMiB.push_back(kovra.idleMiB);
            bareMiB.push_back(bare.idleMiB);
            memoryRatio.push_back(kovra.idleMiB / bare.idleMiB);
        }
    }
    report(state, "kovra_mapped_ms", kovraMapped);
    report(state, "bare_mapped_ms", bareMapped);
    report(state, "kovra_frame_ms", kovraMs);
    report(state, "bare_frame_ms", bareMs);
    report(state, "frame_ratio", ratio);
    report(state, "kovra_rss_MiB", kovraMiB);
    report(state, "bare_rss_MiB", bareMiB);
    report(state, "rss_ratio", memoryRatio);
}
BENCHMARK(BM_StartupBesideBareView)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    startXvfb();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XCloseDisplay(display);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return 0;
}
