// libVLC's five video memory callbacks as virtual operations of an object.
// A derived class (the video output) decodes into its own buffers.
#ifndef KOVRA_VLC_VMEM_WRAPPER_H
#define KOVRA_VLC_VMEM_WRAPPER_H

#include <vlc/vlc.h>

#include "vlc_media_player.h"

namespace vlc {

// The five operations run on libVLC's video threads; the wrapper adds no
// lock. open() and close() run on the GUI thread. After close() has returned
// none of the five is running or will run again.
class basic_vmem_wrapper {
public:
    basic_vmem_wrapper() = default;
    basic_vmem_wrapper(const basic_vmem_wrapper&) = delete;
    basic_vmem_wrapper& operator=(const basic_vmem_wrapper&) = delete;

    // Installs the callbacks on the handle's media player, which must not
    // have started a video output yet. False when the handle holds none.
    bool open(const media_player& player);
    // Stops the media player, replaces the callbacks by stubs and releases it.
    // Derived classes call it in their destructor.
    void close();

    virtual unsigned on_format(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                               unsigned* lines) = 0;
    virtual void on_cleanup() = 0;
    virtual void* on_lock(void** planes) = 0;
    virtual void on_unlock(void* picture, void* const* planes) = 0;
    virtual void on_display(void* picture) = 0;

    static unsigned video_format_proxy(void** opaque, char* chroma, unsigned* width,
                                       unsigned* height, unsigned* pitches, unsigned* lines);
    static void video_cleanup_proxy(void* opaque);
    static void* video_lock_proxy(void* opaque, void** planes);
    static void video_unlock_proxy(void* opaque, void* picture, void* const* planes);
    static void video_display_proxy(void* opaque, void* picture);

    // Installed by close(): no new video output of that media player gets
    // picture buffers.
    static unsigned stub_format(void** opaque, char* chroma, unsigned* width, unsigned* height,
                                unsigned* pitches, unsigned* lines);
    static void* stub_lock(void* opaque, void** planes);

protected:
    // Not virtual: never deleted through this class.
    ~basic_vmem_wrapper() = default;

private:
    // One owned reference while the callbacks are installed, so the media
    // player outlives a player core that already let go of it.
    libvlc_media_player_t* _mp = nullptr;
};

}  // namespace vlc

#endif  // KOVRA_VLC_VMEM_WRAPPER_H
