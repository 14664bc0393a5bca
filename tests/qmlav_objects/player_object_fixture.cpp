/*
 * Provides the test fixtures: FrameSink takes libVLC's decoded video as I420 into a ring of three
 * memory buffers and keeps a few figures about the last displayed frame, TestPlayerObject takes
 * the shared libVLC instance, opens a player on it and attaches the sink, and LibvlcLogCapture
 * collects libVLC's log lines. libVLC calls on_format when the format is set, then on_lock and
 * on_display for each picture from its video output thread, while tests read the figures from
 * their own thread, so every sink field is read and written under one mutex.
 */
#include "player_object_fixture.h"

#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QmlAvConfig.h"
#include "test_media.h"

namespace kovra::test {

unsigned FrameSink::on_format(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                              unsigned* lines) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::memcpy(chroma, "I420", 4);
    m_width = *width;
    m_height = *height;
    // Rounded up, so odd sizes keep a full chroma row and column: a 5x3 frame gets 3x2 chroma
    // planes.
    const unsigned chromaWidth = (*width + 1) / 2;
    const unsigned chromaHeight = (*height + 1) / 2;
    pitches[0] = *width;
    pitches[1] = pitches[2] = chromaWidth;
    lines[0] = *height;
    lines[1] = lines[2] = chromaHeight;
    m_lumaSize = size_t(*width) * *height;
    m_chromaSize = size_t(chromaWidth) * chromaHeight;
    // Each buffer holds one whole picture, luma plane then the two chroma planes: 640x480 gives
    // 307200 + 2 * 76800 = 460800 bytes.
    for (std::vector<unsigned char>& buffer : m_buffers)
        buffer.assign(m_lumaSize + 2 * m_chromaSize, 0);
    // libVLC's format callback returns the number of picture buffers it may use; zero would mean
    // failure.
    return kBuffers;
}

void* FrameSink::on_lock(void** planes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const unsigned index = m_nextBuffer;
    // Buffers go out round robin, and the index doubles as the picture handle so on_display finds
    // the buffer that was just filled.
    m_nextBuffer = (m_nextBuffer + 1) % kBuffers;
    unsigned char* data = m_buffers[index].data();
    planes[0] = data;
    planes[1] = data + m_lumaSize;
    planes[2] = data + m_lumaSize + m_chromaSize;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index));
}

void FrameSink::on_display(void* picture) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_displayed;
    // The modulo keeps any returned handle inside the array.
    const auto index = static_cast<unsigned>(reinterpret_cast<uintptr_t>(picture)) % kBuffers;
    const unsigned char* y = m_buffers[index].data();
    long long sum = 0;
    long long samples = 0;
    // row + 1 < m_height drops an unpaired last row: height 5 compares rows 0/1 and 2/3 only.
    for (unsigned row = 0; row + 1 < m_height; row += 2) {
        for (unsigned col = 0; col < m_width; ++col) {
            sum += std::abs(int(y[row * m_width + col]) - int(y[(row + 1) * m_width + col]));
            ++samples;
        }
    }
    // With width 0 or height below 2 there are no samples, so the figure falls back to -1.
    m_rowPairDifference = samples ? double(sum) / double(samples) : -1.0;
    m_maxLuma = m_lumaSize ? *std::max_element(y, y + m_lumaSize) : -1;
}

int FrameSink::displayedFrames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_displayed;
}

double FrameSink::lastRowPairDifference() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rowPairDifference;
}

int FrameSink::lastMaxLuma() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maxLuma;
}

TestPlayerObject::TestPlayerObject(Start start)
    : QObject(nullptr),
      m_player(std::make_shared<vlc::player>()),
      audio(*m_player),
      input(*m_player),
      playlist(this),
      video(*m_player),
      currentMedia(this) {
    // Closed leaves m_instance null and the player unopened; the playlist tests expect adds to
    // return -1 then.
    if (start == Start::Closed) return;
    m_instance = QmlAvConfig::instance().acquireInstance();
    // If no instance can be had, the player stays unopened, as with Start::Closed.
    if (!m_instance) return;
    m_player->open(m_instance);
    sink.open(m_player->basic_player());
}

TestPlayerObject::~TestPlayerObject() {
    // As the player object does: output stopped, player closed, then the
    // shared instance released.
    sink.close();
    m_player->close();
    // Only an instance that was actually acquired is released.
    if (m_instance) QmlAvConfig::instance().releaseInstance(m_instance);
}

bool TestPlayerObject::holdsItem(int index) const {
    const vlc::media item = m_player->item_media(static_cast<unsigned>(index));
    // An index with no item gives a media whose get_md() is null, so it never counts as held, even
    // when the player holds no media either.
    return item.get_md() && m_player->basic_player().current_media() == item;
}

LibvlcLogCapture::LibvlcLogCapture(libvlc_instance_t* instance) : m_instance(instance) {
    // The instance has a single log callback, so this replaces any earlier one until the
    // destructor unsets it.
    libvlc_log_set(m_instance, &LibvlcLogCapture::onLog, this);
}

LibvlcLogCapture::~LibvlcLogCapture() { libvlc_log_unset(m_instance); }

QStringList LibvlcLogCapture::lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

int LibvlcLogCapture::seeks() const {
    int seeks = 0;
    for (const QString& line : lines()) seeks += line.startsWith("seeking with") ? 1 : 0;
    return seeks;
}

void LibvlcLogCapture::onLog(void* self, int, const libvlc_log_t*, const char* format,
                             va_list args) {
    // vsnprintf cuts longer lines at 1023 characters. libVLC logs from its own threads, hence the
    // lock around the append.
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    auto* capture = static_cast<LibvlcLogCapture*>(self);
    std::lock_guard<std::mutex> lock(capture->m_mutex);
    capture->m_lines.append(QString::fromUtf8(line));
}

}  // namespace kovra::test
