// What the player benchmark counts: the frames a window really drew, the
// time to the first of them, and the process's CPU and memory.
#ifndef KOVRA_BENCH_PLAYER_BENCH_WATCH_H
#define KOVRA_BENCH_PLAYER_BENCH_WATCH_H

#include <QElapsedTimer>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <mutex>

class QQuickWindow;
class QmlAvVideoSurface;

namespace kovra::bench {

// Counts, on the render thread, the swaps that put a frame on the screen
// that the previous swaps had not shown. Consecutive frames are never the
// same record (the output keeps the shown one out of decoding), so a new
// record at synchronisation is a new picture.
class DrawWatch : public QObject {
public:
    DrawWatch(QQuickWindow* window, QmlAvVideoSurface* surface);

    // Starts the clock of the first frame.
    void start() { m_clock.start(); }
    // Runs the event loop until the first frame is drawn; false at the
    // time-out.
    bool waitFirstDrawn(int timeoutMs);
    // Runs the event loop until `frames` new frames are drawn.
    bool waitDrawn(long frames, int timeoutMs);

    long framesDrawn() const { return m_drawn.load(); }
    long swaps() const { return m_swaps.load(); }
    // From start() to the swap of the first frame.
    double firstFrameSeconds() const;

private:
    QElapsedTimer m_clock;
    const void* m_lastFrame = nullptr;  // render thread only
    bool m_newFrame = false;            // render thread only
    std::atomic<long> m_drawn{0};
    std::atomic<long> m_swaps{0};
    // Written once, before m_drawn first becomes 1.
    std::atomic<qint64> m_firstNs{-1};
};

// CPU seconds of every thread of the process so far, user and system.
double processCpuSeconds();
// Peak and current resident memory of the process, in MB.
double peakResidentMb();
double residentMb();

}  // namespace kovra::bench

#endif  // KOVRA_BENCH_PLAYER_BENCH_WATCH_H
