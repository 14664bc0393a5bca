// A stand-in for the player object that owns the playback objects: a real
// playlist player on the shared libVLC instance, video decoded into memory
// (so libVLC has a video output without a window), and the audio, input,
// playlist, video and current-media objects built over it in the order the
// player object builds them.
#ifndef KOVRA_TESTS_QMLAV_OBJECTS_PLAYER_OBJECT_FIXTURE_H
#define KOVRA_TESTS_QMLAV_OBJECTS_PLAYER_OBJECT_FIXTURE_H

#include <vlc/vlc.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <vector>

#include "QmlAvAudio.h"
#include "QmlAvCurrentMedia.h"
#include "QmlAvInput.h"
#include "QmlAvPlayerHolder.h"
#include "QmlAvPlaylist.h"
#include "QmlAvVideo.h"
#include "playback_test_support.h"
#include "vlc_player.h"
#include "vlc_vmem_wrapper.h"

namespace kovra::test {

// I420 frames into memory. Keeps a little about the last displayed frame.
class FrameSink : public vlc::basic_vmem_wrapper {
public:
    ~FrameSink() { close(); }

    unsigned on_format(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                       unsigned* lines) override;
    void on_cleanup() override {}
    void* on_lock(void** planes) override;
    void on_unlock(void*, void* const*) override {}
    void on_display(void* picture) override;

    int displayedFrames() const;
    // Mean absolute difference of the Y samples of each even row and the row
    // below it, over the last displayed frame; -1 before the first frame.
    double lastRowPairDifference() const;
    // The brightest Y sample of the last displayed frame; -1 before the first.
    int lastMaxLuma() const;

private:
    static constexpr unsigned kBuffers = 3;

    mutable std::mutex m_mutex;
    // All guarded by m_mutex.
    std::vector<unsigned char> m_buffers[kBuffers];
    unsigned m_width = 0, m_height = 0;
    size_t m_lumaSize = 0, m_chromaSize = 0;
    unsigned m_nextBuffer = 0;
    int m_displayed = 0;
    double m_rowPairDifference = -1.0;
    int m_maxLuma = -1;
};

class TestPlayerObject : public QObject, public QmlAvPlayerHolder {
public:
    enum class Start { Open, Closed };

    // Closed: a player object whose libVLC instance never came into being.
    explicit TestPlayerObject(Start start = Start::Open);
    ~TestPlayerObject() override;

    QObject* playerObject() override { return this; }
    vlc::playlist_player_core& player() override { return *m_player; }

    libvlc_instance_t* instance() const { return m_instance; }
    libvlc_media_player_t* mediaPlayer() const { return m_player->basic_player().get_mp(); }
    libvlc_state_t state() const { return m_player->basic_player().get_state(); }
    // Adds a generated clip as a location; the playlist index or -1.
    int addClip(const QString& name) { return playlist.add(mediaUrl(name)); }
    // True while the media player holds the media of playlist item `index`.
    bool holdsItem(int index) const;

    FrameSink sink;

private:
    std::shared_ptr<vlc::player> m_player;
    libvlc_instance_t* m_instance = nullptr;

public:
    // Built in this order, as the player object builds its sub-objects.
    QmlAvAudio audio;
    QmlAvInput input;
    QmlAvPlaylist playlist;
    QmlAvVideo video;
    QmlAvCurrentMedia currentMedia;
};

// libVLC's log lines for as long as it lives. The shared instance has one log
// callback, so one capture at a time.
class LibvlcLogCapture {
public:
    explicit LibvlcLogCapture(libvlc_instance_t* instance);
    ~LibvlcLogCapture();
    QStringList lines() const;
    // The seeks carried out: libVLC's mp4 reader logs a line for each.
    int seeks() const;

private:
    static void onLog(void* self, int level, const libvlc_log_t* context, const char* format,
                      va_list args);

    libvlc_instance_t* m_instance;
    mutable std::mutex m_mutex;
    QStringList m_lines;  // guarded by m_mutex
};

}  // namespace kovra::test

#endif  // KOVRA_TESTS_QMLAV_OBJECTS_PLAYER_OBJECT_FIXTURE_H
