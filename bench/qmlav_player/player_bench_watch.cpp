/*
 * Counts the frames a window really draws from a video surface and reads the process's CPU time
 * and memory. Before each scene sync, DrawWatch notes whether the surface holds a different frame.
 * On each swap it counts the swap, and counts a drawn frame only when a new frame was noted. The
 * wait methods run an event loop until enough frames are drawn or time runs out.
 */
#include "player_bench_watch.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>
#include <fstream>
#include <string>

#include "QmlAvVideoSurface.h"

namespace kovra::bench {

DrawWatch::DrawWatch(QQuickWindow* window, QmlAvVideoSurface* surface) {
    // Both on the render thread (the GUI thread in the basic loop); the GUI
    // thread is blocked while the scene synchronises.
    connect(
        window, &QQuickWindow::beforeSynchronizing, this,
        [this, surface] {
            const void* frame = surface->currentFrame().get();
            // A null frame sets no flag but clears m_lastFrame, so the same frame after it counts
            // as new again.
            if (frame && frame != m_lastFrame) m_newFrame = true;
            m_lastFrame = frame;
        },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            ++m_swaps;
            // Swaps with no new frame, such as repaints, show only in m_swaps.
            if (!m_newFrame) return;
            m_newFrame = false;
            // The first frame's time is taken at its swap, on m_clock.
            if (m_drawn.load() == 0) m_firstNs.store(m_clock.nsecsElapsed());
            ++m_drawn;
        },
        Qt::DirectConnection);
}

bool DrawWatch::waitFirstDrawn(int timeoutMs) { return waitDrawn(1, timeoutMs); }

bool DrawWatch::waitDrawn(long frames, int timeoutMs) {
    // Polls from a timer in the event loop, which sleeps between checks.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_drawn.load() >= frames) loop.quit();
    });
    poll.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The count is read again afterwards, so a time-out returns false.
    if (m_drawn.load() < frames) loop.exec();
    return m_drawn.load() >= frames;
}

double DrawWatch::firstFrameSeconds() const { return double(m_firstNs.load()) / 1e9; }

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux: 204800 gives 200 MB.
    return double(usage.ru_maxrss) / 1024.0;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The second field is resident pages. With 4096-byte pages, 51200 pages give 200 MB.
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace kovra::bench
