// The frame pool of the video output, driven through the five callbacks as
// libVLC calls them: the geometry that format chooses, which frame lock hands
// out, ids outside the pool, sizes that a hostile file proposes, and two
// decoding threads at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "QmlAvVideoOutput.h"
#include "QmlAvVideoSurface.h"
#include "qmlav_test_support.h"
#include "vlc_player.h"

namespace kovra::test {
namespace {

void* pic(size_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index)); }
size_t idOf(void* picture) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(picture)); }

struct FormatResult {
    unsigned buffers = 0;
    char chroma[5] = {0, 0, 0, 0, 0};
    unsigned width = 0;
    unsigned height = 0;
    unsigned pitches[3] = {0, 0, 0};
    unsigned lines[3] = {0, 0, 0};
};

FormatResult format(QmlAvVideoOutput& output, unsigned width, unsigned height) {
    FormatResult r;
    std::memcpy(r.chroma, "RV32", 4);
    r.width = width;
    r.height = height;
    r.buffers = output.on_format(r.chroma, &r.width, &r.height, r.pitches, r.lines);
    return r;
}

struct Locked {
    size_t id = 0;
    void* planes[3] = {nullptr, nullptr, nullptr};
};

Locked lockFrame(QmlAvVideoOutput& output) {
    Locked l;
    l.id = idOf(output.on_lock(l.planes));
    return l;
}

void unlockFrame(QmlAvVideoOutput& output, size_t id) {
    void* planes[3] = {nullptr, nullptr, nullptr};
    output.on_unlock(pic(id), planes);
}

// An output whose player is never opened: the test plays libVLC's part.
// Callbacks made on the test's (GUI) thread reach the surfaces directly.
class FramePoolTest : public ::testing::Test {
protected:
    void SetUp() override { output.attachSurface(&surface); }

    // Decodes into a frame and displays it; returns its id.
    size_t decodeAndShow() {
        const Locked l = lockFrame(output);
        unlockFrame(output, l.id);
        output.on_display(pic(l.id));
        return l.id;
    }

    QmlAvVideoSurface surface;
    QmlAvVideoSurface otherSurface;
    std::shared_ptr<vlc::player> player = std::make_shared<vlc::player>();
    QmlAvVideoOutput output{player};
};

struct SizeRow {
    unsigned width, height;
    unsigned frameWidth, frameHeight;
    unsigned pitches[3];
    unsigned lines[3];
};

TEST_F(FramePoolTest, FormatMakesEvenI420FramesWithPitchesRoundedToFour) {
    const SizeRow rows[] = {
        {853, 481, 854, 482, {856, 428, 428}, {482, 241, 241}},
        {720, 576, 720, 576, {720, 360, 360}, {576, 288, 288}},
        {642, 361, 642, 362, {644, 324, 324}, {362, 181, 181}},
        {1920, 1080, 1920, 1080, {1920, 960, 960}, {1080, 540, 540}},
        {1, 1, 2, 2, {4, 4, 4}, {2, 1, 1}},
        {8191, 8191, 8192, 8192, {8192, 4096, 4096}, {8192, 4096, 4096}},
    };
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        auto p = std::make_shared<vlc::player>();
        QmlAvVideoOutput out(p);
        QmlAvVideoSurface s;
        out.attachSurface(&s);

        const FormatResult f = format(out, row.width, row.height);
        ASSERT_EQ(f.buffers, 3u);
        EXPECT_STREQ(f.chroma, "I420");
        // libVLC keeps its own picture size.
        EXPECT_EQ(f.width, row.width);
        EXPECT_EQ(f.height, row.height);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f.pitches[i], row.pitches[i]) << "plane " << i;
            EXPECT_EQ(f.lines[i], row.lines[i]) << "plane " << i;
        }

        // The first lock hands out the format's frame.
        const Locked l = lockFrame(out);
        EXPECT_EQ(l.id, 0u);
        unlockFrame(out, l.id);
        out.on_display(pic(l.id));
        const std::shared_ptr<const QmlAvI420Frame> frame = s.currentFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->width, row.frameWidth);
        EXPECT_EQ(frame->height, row.frameHeight);
        EXPECT_EQ(frame->yPlaneSize, row.pitches[0] * row.lines[0]);
        EXPECT_EQ(frame->uPlaneSize, row.pitches[1] * row.lines[1]);
        EXPECT_EQ(frame->vPlaneSize, row.pitches[2] * row.lines[2]);
        EXPECT_EQ(size_t(frame->buffer.size()),
                  size_t(frame->yPlaneSize) + frame->uPlaneSize + frame->vPlaneSize);
        EXPECT_EQ(frame->yPlane, frame->buffer.constData());
        EXPECT_EQ(frame->uPlane, frame->yPlane + frame->yPlaneSize);
        EXPECT_EQ(frame->vPlane, frame->uPlane + frame->uPlaneSize);
        EXPECT_EQ(l.planes[0], frame->yPlane);
        EXPECT_EQ(l.planes[1], frame->uPlane);
        EXPECT_EQ(l.planes[2], frame->vPlane);
    }
}

TEST_F(FramePoolTest, FirstRowOfTheSizeTableHoldsItsBytes) {
    ASSERT_EQ(format(output, 853, 481).buffers, 3u);
    decodeAndShow();
    ASSERT_TRUE(surface.currentFrame());
    EXPECT_EQ(surface.currentFrame()->buffer.size(), 856 * 482 + 2 * 428 * 241);
}

TEST_F(FramePoolTest, HostileSizesAreRefusedWithoutTouchingThePool) {
    const struct {
        unsigned width, height;
    } rows[] = {
        {0, 240},   {320, 0},   {0, 0},     {8193, 240},      {320, 8193},          {8194, 8194},
        {65535, 2}, {65536, 2}, {2, 65536}, {0x80000001u, 3}, {UINT_MAX, UINT_MAX},
    };
    ASSERT_EQ(format(output, 320, 240).buffers, 3u);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        EXPECT_EQ(format(output, row.width, row.height).buffers, 0u);

        auto p = std::make_shared<vlc::player>();
        QmlAvVideoOutput fresh(p);
        QmlAvVideoSurface s;
        fresh.attachSurface(&s);
        EXPECT_EQ(format(fresh, row.width, row.height).buffers, 0u);
        // Nothing was added: there is no picture 0 to display.
        fresh.on_display(pic(0));
        EXPECT_FALSE(s.currentFrame());
    }
    // The accepted format still rules the pool.
    EXPECT_EQ(decodeAndShow(), 0u);
    ASSERT_TRUE(surface.currentFrame());
    EXPECT_EQ(surface.currentFrame()->width, 320);
    EXPECT_EQ(surface.currentFrame()->height, 240);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KOVRA_UNDER_SANITIZER 1
#endif

#ifndef KOVRA_UNDER_SANITIZER
// Lowers the address-space limit to what the process uses now plus `slack`.
bool limitAddressSpace(size_t slack) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    const QRegularExpression vmSize(QStringLiteral("^VmSize:\\s+(\\d+) kB"),
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = vmSize.match(QString::fromLatin1(status.readAll()));
    if (!m.hasMatch()) return false;
    const rlim_t limit = rlim_t(m.captured(1).toULongLong()) * 1024 + slack;
    const rlimit rl{limit, limit};
    return setrlimit(RLIMIT_AS, &rl) == 0;
}
#endif

TEST_F(FramePoolTest, OutOfMemoryNeverReachesLibvlcAsAnException) {
#ifdef KOVRA_UNDER_SANITIZER
    GTEST_SKIP() << "address-space limits do not work under a sanitizer";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A format whose buffer cannot be had is refused.
            if (!limitAddressSpace(32u << 20)) _exit(2);
            if (format(output, 8192, 8192).buffers != 0) _exit(3);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            // A lock that needs one more frame and cannot have it decodes
            // into a busy frame of the right size.
            if (format(output, 4096, 4096).buffers != 3) _exit(2);
            const Locked first = lockFrame(output);
            if (!limitAddressSpace(4u << 20)) _exit(3);
            const Locked second = lockFrame(output);
            if (first.id != 0 || second.id != 0 || second.planes[0] != first.planes[0]) _exit(4);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(FramePoolTest, LockReusesAFrameOnlyWhenThePoolAloneHoldsIt) {
    ASSERT_EQ(format(output, 320, 240).buffers, 3u);
    const Locked first = lockFrame(output);
    EXPECT_EQ(first.id, 0u);
    // Frame 0 is being decoded: a new frame of the same geometry.
    const Locked second = lockFrame(output);
    EXPECT_EQ(second.id, 1u);
    EXPECT_NE(second.planes[0], first.planes[0]);
    unlockFrame(output, 1);
    output.on_display(pic(1));
    ASSERT_TRUE(surface.currentFrame());
    EXPECT_EQ(surface.currentFrame()->yPlane, second.planes[0]);
    EXPECT_EQ(surface.currentFrame()->buffer.size(), 320 * 240 * 3 / 2);

    // Unlocked and neither displayed nor shown: frame 0 is free again.
    unlockFrame(output, 0);
    EXPECT_EQ(lockFrame(output).id, 0u);
    unlockFrame(output, 0);
    output.on_display(pic(0));
    // Now frame 1 lost the display and the surface.
    EXPECT_EQ(lockFrame(output).id, 1u);
}

TEST_F(FramePoolTest, FrameKeptByAnySurfaceIsNeverHandedOutForDecoding) {
    output.attachSurface(&otherSurface);
    ASSERT_EQ(format(output, 320, 240).buffers, 3u);
    EXPECT_EQ(decodeAndShow(), 0u);
    // The other surface leaves and keeps frame 0 on screen.
    output.detachSurface(&otherSurface);
    ASSERT_TRUE(otherSurface.currentFrame());
    EXPECT_EQ(decodeAndShow(), 1u);
    EXPECT_EQ(decodeAndShow(), 2u);
    // Frame 1 is free; frame 0 is still on the other surface.
    EXPECT_EQ(decodeAndShow(), 1u);
    otherSurface.presentFrame({});
    EXPECT_EQ(decodeAndShow(), 0u);
}

TEST_F(FramePoolTest, IdsOutsideThePoolAndUnknownUnlocksAreIgnored) {
    ASSERT_EQ(format(output, 320, 240).buffers, 3u);
    EXPECT_EQ(lockFrame(output).id, 0u);
    unlockFrame(output, 1);
    unlockFrame(output, 1000);
    output.on_unlock(pic(SIZE_MAX), nullptr);
    // Frame 0 is still locked.
    EXPECT_EQ(lockFrame(output).id, 1u);

    // Display with the pool's size, or beyond, changes nothing and calls
    // no surface.
    output.on_display(pic(2));
    output.on_display(pic(SIZE_MAX));
    EXPECT_FALSE(surface.currentFrame());

    unlockFrame(output, 0);
    unlockFrame(output, 0);  // no longer locked: ignored
    unlockFrame(output, 1);
    EXPECT_EQ(lockFrame(output).id, 0u);
}

TEST_F(FramePoolTest, CleanupEmptiesThePoolAndTheSurfaces) {
    ASSERT_EQ(format(output, 320, 240).buffers, 3u);
    decodeAndShow();
    decodeAndShow();
    std::shared_ptr<const QmlAvI420Frame> kept = surface.currentFrame();
    ASSERT_TRUE(kept);
    std::weak_ptr<const QmlAvI420Frame> watched = kept;

    output.on_cleanup();
    EXPECT_FALSE(surface.currentFrame());
    // A holder outside the pool keeps its frame whole.
    EXPECT_EQ(kept->buffer.size(), 320 * 240 * 3 / 2);
    std::memset(const_cast<char*>(kept->yPlane), 0x10, kept->yPlaneSize);
    kept.reset();
    EXPECT_TRUE(watched.expired());

    // The pool is empty until the next format, which starts it again at 0.
    output.on_display(pic(0));
    EXPECT_FALSE(surface.currentFrame());
    ASSERT_EQ(format(output, 640, 480).buffers, 3u);
    EXPECT_EQ(decodeAndShow(), 0u);
    ASSERT_TRUE(surface.currentFrame());
    EXPECT_EQ(surface.currentFrame()->width, 640);
}

TEST_F(FramePoolTest, SecondFormatWithoutCleanupNeverHandsOutTheSmallerFrames) {
    ASSERT_EQ(format(output, 160, 120).buffers, 3u);
    const Locked small = lockFrame(output);
    ASSERT_EQ(small.id, 0u);
    ASSERT_EQ(format(output, 640, 480).buffers, 3u);
    // The old frame keeps its id for the picture libVLC still has.
    unlockFrame(output, small.id);

    const Locked big = lockFrame(output);
    const Locked more = lockFrame(output);
    EXPECT_NE(big.id, 0u);
    EXPECT_NE(more.id, 0u);
    for (const Locked& l : {big, more}) {
        unlockFrame(output, l.id);
        output.on_display(pic(l.id));
        ASSERT_TRUE(surface.currentFrame());
        EXPECT_EQ(surface.currentFrame()->width, 640);
        EXPECT_EQ(surface.currentFrame()->buffer.size(), 640 * 480 * 3 / 2);
        EXPECT_EQ(surface.currentFrame()->yPlane, l.planes[0]);
    }
    // A late display of the old picture still shows it.
    output.on_display(pic(small.id));
    ASSERT_TRUE(surface.currentFrame());
    EXPECT_EQ(surface.currentFrame()->width, 160);
}

TEST_F(FramePoolTest, SurfacesAreAttachedOnceAndEachGetsTheFrame) {
    ASSERT_EQ(format(output, 320, 240).buffers, 3u);
    output.attachSurface(&surface);  // already attached: still one entry
    output.detachSurface(&surface);
    decodeAndShow();
    EXPECT_FALSE(surface.currentFrame());

    // Detaching a surface that is not attached changes nothing.
    output.attachSurface(&otherSurface);
    output.detachSurface(&surface);
    decodeAndShow();
    EXPECT_TRUE(otherSurface.currentFrame());

    output.attachSurface(&surface);
    decodeAndShow();
    ASSERT_TRUE(surface.currentFrame());
    EXPECT_EQ(surface.currentFrame(), otherSurface.currentFrame());
}

// Decoding threads that lock, fill, unlock and display as fast as they can,
// each as one libVLC video output does, while the GUI thread takes the
// frames. Returns the number of frames the GUI thread looked at.
class Decoders {
public:
    static constexpr unsigned kWidth = 64, kHeight = 48;

    Decoders(QmlAvVideoOutput& output, int threads, int picturesPerThread) : m_output(output) {
        m_running = threads;
        for (int t = 0; t < threads; ++t) {
            m_threads.emplace_back([this, t, picturesPerThread] { run(t, picturesPerThread); });
        }
    }
    ~Decoders() { join(); }

    bool running() const { return m_running.load() > 0; }
    void join() {
        for (std::thread& t : m_threads) {
            if (t.joinable()) t.join();
        }
    }
    // Two threads never decode into the same frame at once.
    int shared() const { return m_shared.load(); }
    size_t highestId() const { return m_highestId.load(); }

private:
    void run(int seed, int pictures) {
        for (int n = 0; n < pictures; ++n) {
            const Locked l = lockFrame(m_output);
            size_t seen = m_highestId.load();
            while (l.id > seen && !m_highestId.compare_exchange_weak(seen, l.id)) {
            }
            const auto value = static_cast<unsigned char>(seed + 2 * (n % 100));
            auto* y = static_cast<unsigned char*>(l.planes[0]);
            std::memset(y, value, kWidth * kHeight);
            if (std::any_of(y, y + kWidth * kHeight, [&](unsigned char c) { return c != value; }))
                ++m_shared;
            unlockFrame(m_output, l.id);
            m_output.on_display(pic(l.id));
        }
        --m_running;
    }

    QmlAvVideoOutput& m_output;
    std::vector<std::thread> m_threads;
    std::atomic<int> m_running{0};
    std::atomic<int> m_shared{0};
    std::atomic<size_t> m_highestId{0};
};

// Two video outputs feeding one pool at once: the bookkeeping holds (run it
// under ThreadSanitizer), no frame is decoded by both, every frame arrives
// whole on the GUI thread, and the pool grows only while every frame is busy.
TEST_F(FramePoolTest, TwoDecodingThreadsAtOnceKeepThePoolConsistent) {
    ASSERT_EQ(format(output, Decoders::kWidth, Decoders::kHeight).buffers, 3u);
    Decoders decoders(output, 2, 3000);
    int framesSeen = 0;
    while (decoders.running()) {
        QCoreApplication::processEvents();
        if (const std::shared_ptr<const QmlAvI420Frame> frame = surface.currentFrame()) {
            EXPECT_EQ(frame->width, Decoders::kWidth);
            EXPECT_EQ(size_t(frame->buffer.size()), Decoders::kWidth * Decoders::kHeight * 3 / 2);
            ++framesSeen;
        }
    }
    decoders.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(decoders.shared(), 0);
    EXPECT_GT(framesSeen, 0);
    // Busy at most: two frames being decoded, the display frame, the
    // surface's frame and the one frameUpdated is handing over.
    EXPECT_LE(decoders.highestId(), 5u);

    // A cleanup from a libVLC thread reaches the surface on this thread.
    std::thread([&] { output.on_cleanup(); }).join();
    EXPECT_TRUE(waitFor([&] { return !surface.currentFrame(); }));
}

// While the GUI thread reads the frame a surface shows, no decoder writes it.
TEST_F(FramePoolTest, FrameOnScreenIsNeverWrittenWhileDecodingGoesOn) {
    ASSERT_EQ(format(output, Decoders::kWidth, Decoders::kHeight).buffers, 3u);
    Decoders decoders(output, 1, 5000);
    int torn = 0;
    int framesChecked = 0;
    while (decoders.running()) {
        QCoreApplication::processEvents();
        const std::shared_ptr<const QmlAvI420Frame> frame = surface.currentFrame();
        if (!frame) continue;
        const auto* y = reinterpret_cast<const unsigned char*>(frame->yPlane);
        const unsigned char first = y[0];
        for (int pass = 0; pass < 3; ++pass) {
            if (std::any_of(y, y + frame->yPlaneSize, [&](unsigned char c) { return c != first; }))
                ++torn;
        }
        ++framesChecked;
    }
    decoders.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(framesChecked, 0);
    EXPECT_LE(decoders.highestId(), 4u);
}

}  // namespace
}  // namespace kovra::test
