// libVLC's memory video output as frames for the scene: libVLC decodes
// straight into a pool of reusable I420 frames, and the frame it last asked
// to display is handed, on the GUI thread, to every attached surface.
#ifndef KOVRA_QMLAVVIDEOOUTPUT_H
#define KOVRA_QMLAVVIDEOOUTPUT_H

#include <QList>
#include <QObject>
#include <deque>
#include <list>
#include <memory>
#include <mutex>

#include "QmlAvI420Frame.h"
#include "QmlAvPictureShape.h"
#include "vlc_player_core.h"
#include "vlc_vmem_wrapper.h"

class QmlAvVideoSurface;

// The five callbacks come from libVLC's video threads, possibly two at once;
// everything else runs on the GUI thread, which the object lives in.
class QmlAvVideoOutput : public QObject, public vlc::basic_vmem_wrapper {
    Q_OBJECT

public:
    // Largest picture side accepted from a media file.
    static constexpr unsigned kMaxSide = 8192;

    explicit QmlAvVideoOutput(std::shared_ptr<vlc::playlist_player_core> player,
                              QObject* parent = nullptr);
    ~QmlAvVideoOutput() override;

    // Installs the callbacks on the player's media player; false while the
    // player is not open.
    bool init();

    void attachSurface(QmlAvVideoSurface* surface);
    void detachSurface(QmlAvVideoSurface* surface);

    unsigned on_format(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                       unsigned* lines) override;
    void on_cleanup() override;
    void* on_lock(void** planes) override;
    void on_unlock(void* picture, void* const* planes) override;
    void on_display(void* picture) override;

private:
    Q_INVOKABLE void frameUpdated();

    size_t takeFreeFrameLocked();

    std::shared_ptr<vlc::playlist_player_core> m_player;
    // The media player the memory output is open on; set before it opens.
    libvlc_media_player_t* m_mediaPlayer = nullptr;
    QList<QmlAvVideoSurface*> m_surfaces;  // GUI thread only
    // A frame's position in the pool is its picture id; frames are only
    // appended, and only cleanup empties the pool.
    std::deque<std::shared_ptr<QmlAvI420Frame>> m_pool;  // guarded by m_mutex
    // Frames handed to libVLC by lock and not yet unlocked, in lock order.
    std::list<std::shared_ptr<QmlAvI420Frame>> m_lockedList;  // guarded by m_mutex
    std::shared_ptr<const QmlAvI420Frame> m_displayFrame;     // guarded by m_mutex
    // Pool index of the frame made by the latest format: lock hands out only
    // frames from here on, so a second format without a cleanup never gets
    // the smaller buffers of the first.
    size_t m_formatStart = 0;  // guarded by m_mutex
    // Counts the formats; the picture shape is read again, on the GUI
    // thread, for the first frame shown after each one.
    unsigned m_formatCount = 0;  // guarded by m_mutex
    std::mutex m_mutex;
    unsigned m_shapeFormat = 0;        // GUI thread only: the format m_pictureShape belongs to
    QmlAvPictureShape m_pictureShape;  // GUI thread only
};

#endif  // KOVRA_QMLAVVIDEOOUTPUT_H
