#include "QmlAvVideoOutput.h"

#include <QMetaObject>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "QmlAvVideoSurface.h"
#include "kovra_assert.h"
#include "kovra_heap.h"

namespace {

constexpr unsigned kPictureBuffers = 3;

size_t roundUpTo4(size_t n) { return (n + 3) & ~size_t(3); }

// Pitches and line counts of an I420 picture whose sides have been made even.
struct I420Layout {
    size_t width = 0;
    size_t height = 0;
    size_t pitches[3] = {0, 0, 0};
    size_t lines[3] = {0, 0, 0};

    I420Layout(unsigned proposedWidth, unsigned proposedHeight) {
        // size_t throughout: the proposal comes from the media file.
        width = size_t(proposedWidth) + (proposedWidth & 1u);
        height = size_t(proposedHeight) + (proposedHeight & 1u);
        pitches[0] = roundUpTo4(width);
        pitches[1] = pitches[2] = roundUpTo4(width / 2);
        lines[0] = height;
        lines[1] = lines[2] = height / 2;
    }
    size_t planeSize(int plane) const { return pitches[plane] * lines[plane]; }
};

// Throws std::bad_alloc when the buffer cannot be had; callers on libVLC's
// threads catch it.
std::shared_ptr<QmlAvI420Frame> makeFrame(size_t width, size_t height, size_t ySize, size_t uSize,
                                          size_t vSize) {
    std::shared_ptr<QmlAvI420Frame> frame(new QmlAvI420Frame);
    frame->buffer.resize(static_cast<int>(ySize + uSize + vSize));
    frame->width = static_cast<quint16>(width);
    frame->height = static_cast<quint16>(height);
    frame->yPlane = frame->buffer.data();
    frame->yPlaneSize = static_cast<quint32>(ySize);
    frame->uPlane = frame->yPlane + ySize;
    frame->uPlaneSize = static_cast<quint32>(uSize);
    frame->vPlane = frame->uPlane + uSize;
    frame->vPlaneSize = static_cast<quint32>(vSize);
    return frame;
}

// libVLC offers the pictures of a hardware decoder first; they live on the
// graphics card and no converter turns them into I420 for a memory output,
// so libVLC falls back to software decoding when they are refused.
bool isHardwareChroma(const char* chroma) {
    static const char* const kHardware[] = {"VAOP", "VAO0", "VDV0", "VDV2", "VDV4", "VDO "};
    for (const char* code : kHardware) {
        if (std::memcmp(chroma, code, 4) == 0) return true;
    }
    return false;
}

void* pictureId(size_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index)); }

size_t poolIndex(void* picture) {
    return static_cast<size_t>(reinterpret_cast<uintptr_t>(picture));
}

}  // namespace

QmlAvVideoOutput::QmlAvVideoOutput(std::shared_ptr<vlc::playlist_player_core> player,
                                   QObject* parent)
    : QObject(parent), m_player(std::move(player)) {}

QmlAvVideoOutput::~QmlAvVideoOutput() {
    // Returns once libVLC's video output has ended; no callback reaches this
    // object afterwards. The members then go in reverse order: the display
    // frame, the locked list, the pool, the surfaces and the player.
    close();
}

bool QmlAvVideoOutput::init() {
    if (!m_player || !m_player->is_open()) return false;
    // Read by format on libVLC's threads, which start only after open; the
    // memory output holds a reference to it until its close.
    m_mediaPlayer = m_player->basic_player().get_mp();
    return open(m_player->basic_player());
}

void QmlAvVideoOutput::attachSurface(QmlAvVideoSurface* surface) {
    if (!m_surfaces.contains(surface)) m_surfaces.append(surface);
}

void QmlAvVideoOutput::detachSurface(QmlAvVideoSurface* surface) { m_surfaces.removeOne(surface); }

unsigned QmlAvVideoOutput::on_format(char* chroma, unsigned* width, unsigned* height,
                                     unsigned* pitches, unsigned* lines) {
    // The proposed size is the media file's word: refuse what no frame can
    // hold rather than overflow a size.
    if (*width == 0 || *height == 0 || *width > kMaxSide || *height > kMaxSide) return 0;
    // Refused before a frame is made: accepting would cost a frame that the
    // cleanup of the failed output throws away again.
    if (isHardwareChroma(chroma)) return 0;
    // libVLC proposes the decoder's padded size (1080 lines come as 1090)
    // and would rescale the visible picture into it for every frame; given
    // the visible size it only copies it.
    unsigned visibleWidth = 0;
    unsigned visibleHeight = 0;
    if (readTrackSizeWithin(m_mediaPlayer, *width, *height, &visibleWidth, &visibleHeight)) {
        *width = visibleWidth;
        *height = visibleHeight;
    }
    const I420Layout layout(*width, *height);
    std::shared_ptr<QmlAvI420Frame> frame;
    try {
        frame = makeFrame(layout.width, layout.height, layout.planeSize(0), layout.planeSize(1),
                          layout.planeSize(2));
    } catch (const std::bad_alloc&) {
        // No exception may unwind into libVLC: no buffers, no video.
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        try {
            m_pool.push_back(std::move(frame));
        } catch (const std::bad_alloc&) {
            return 0;
        }
        m_formatStart = m_pool.size() - 1;
        ++m_formatCount;
    }
    std::memcpy(chroma, "I420", 4);
    for (int plane = 0; plane < 3; ++plane) {
        pitches[plane] = static_cast<unsigned>(layout.pitches[plane]);
        lines[plane] = static_cast<unsigned>(layout.lines[plane]);
    }
    return kPictureBuffers;
}

void QmlAvVideoOutput::on_cleanup() {
    std::shared_ptr<const QmlAvI420Frame> displayFrame;
    std::list<std::shared_ptr<QmlAvI420Frame>> lockedList;
    std::deque<std::shared_ptr<QmlAvI420Frame>> pool;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        displayFrame.swap(m_displayFrame);
        lockedList.swap(m_lockedList);
        pool.swap(m_pool);
        m_formatStart = 0;
    }
    // The buffers are freed outside the lock; frames that a surface still
    // shows live on with it.
    displayFrame.reset();
    lockedList.clear();
    pool.clear();
    // The frames, and libVLC's and the decoder's own buffers of the picture
    // size, were made on libVLC's threads, in the allocator's per-thread
    // arenas, which keep freed memory for reuse by the same arena; the next
    // video output runs on new threads, and without this the process would
    // grow by tens of megabytes with each one.
    kovra_give_back_freed_heap();
    // Every surface gets an empty frame and stops drawing.
    QMetaObject::invokeMethod(this, "frameUpdated", Qt::AutoConnection);
}

// Under m_mutex; the pool index of a frame that only the pool holds, made
// and appended when every frame is busy. Throws std::bad_alloc when a new
// frame cannot be had.
size_t QmlAvVideoOutput::takeFreeFrameLocked() {
    for (size_t i = m_formatStart; i < m_pool.size(); ++i) {
        // Nobody else shows or uploads it, and nobody gains a reference to a
        // pool frame without this mutex.
        if (m_pool[i].use_count() <= 1) {
#if !defined(__SANITIZE_THREAD__)
            // Pairs with the release of the last other holder, so that its
            // reads of the pixels come before libVLC's writes.
            std::atomic_thread_fence(std::memory_order_acquire);
#endif
            return i;
        }
    }
    const QmlAvI420Frame& first = *m_pool[m_formatStart];
    std::shared_ptr<QmlAvI420Frame> frame =
        makeFrame(first.width, first.height, first.yPlaneSize, first.uPlaneSize, first.vPlaneSize);
    m_pool.push_back(std::move(frame));
    return m_pool.size() - 1;
}

void* QmlAvVideoOutput::on_lock(void** planes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // libVLC locks only between format and cleanup.
    KOVRA_ASSERT(m_formatStart < m_pool.size());
    size_t index = m_formatStart;
    try {
        index = takeFreeFrameLocked();
    } catch (const std::bad_alloc&) {
        // Out of memory for one more frame: decode into a busy one of the
        // right size rather than let the exception into libVLC. The picture
        // may tear; the pool keeps the buffer alive.
    }
    const std::shared_ptr<QmlAvI420Frame>& frame = m_pool[index];
    try {
        m_lockedList.push_back(frame);
    } catch (const std::bad_alloc&) {
        // Unlisted, the frame may be handed out twice; it still outlives the
        // decoding since only cleanup empties the pool.
    }
    planes[0] = frame->yPlane;
    planes[1] = frame->uPlane;
    planes[2] = frame->vPlane;
    return pictureId(index);
}

void QmlAvVideoOutput::on_unlock(void* picture, void* const*) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t index = poolIndex(picture);
    if (index >= m_pool.size()) return;
    const std::shared_ptr<QmlAvI420Frame>& frame = m_pool[index];
    for (auto it = m_lockedList.begin(); it != m_lockedList.end(); ++it) {
        if (*it == frame) {
            m_lockedList.erase(it);
            return;
        }
    }
}

void QmlAvVideoOutput::on_display(void* picture) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t index = poolIndex(picture);
        if (index >= m_pool.size()) return;
        m_displayFrame = m_pool[index];
    }
    // Called on a libVLC thread this only posts: the surfaces are served on
    // the GUI thread, and libVLC never waits for it.
    QMetaObject::invokeMethod(this, "frameUpdated", Qt::AutoConnection);
}

void QmlAvVideoOutput::frameUpdated() {
    std::shared_ptr<const QmlAvI420Frame> frame;
    unsigned formatCount = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        frame = m_displayFrame;
        formatCount = m_formatCount;
    }
    // The frames are in libVLC's padded size; the picture's own shape is
    // asked here, on the GUI thread, until libVLC knows it.
    if (frame && formatCount != m_shapeFormat && m_player) {
        m_pictureShape = readPictureShape(*m_player);
        if (m_pictureShape.isKnown()) m_shapeFormat = formatCount;
    }
    // A copy of the list: a surface may detach while being served.
    const QList<QmlAvVideoSurface*> surfaces = m_surfaces;
    for (QmlAvVideoSurface* surface : surfaces) {
        surface->setPictureShape(m_pictureShape);
        surface->presentFrame(frame);
    }
}
