#include "vlc_vmem_wrapper.h"

namespace vlc {

bool basic_vmem_wrapper::open(const media_player& player) {
    libvlc_media_player_t* mp = player.get_mp();
    if (mp && mp == _mp) return true;
    close();
    if (!mp) return false;
    _mp = mp;
    libvlc_media_player_retain(_mp);
    libvlc_video_set_callbacks(_mp, &video_lock_proxy, &video_unlock_proxy, &video_display_proxy,
                               this);
    libvlc_video_set_format_callbacks(_mp, &video_format_proxy, &video_cleanup_proxy);
    return true;
}

void basic_vmem_wrapper::close() {
    if (!_mp) return;
    // A starting video output reads the callbacks one by one, the format
    // callback first and the opaque pointer last, so they change only once
    // it has ended: stop returns after the output's cleanup.
    libvlc_media_player_stop(_mp);
    libvlc_video_set_callbacks(_mp, &stub_lock, nullptr, nullptr, nullptr);
    libvlc_video_set_format_callbacks(_mp, &stub_format, nullptr);
    libvlc_media_player_release(_mp);
    _mp = nullptr;
}

unsigned basic_vmem_wrapper::video_format_proxy(void** opaque, char* chroma, unsigned* width,
                                                unsigned* height, unsigned* pitches,
                                                unsigned* lines) {
    // An output that started while the callbacks were being replaced may pair
    // this callback with the stubs' empty pointer: it gets no pictures.
    if (!*opaque) return 0;
    return static_cast<basic_vmem_wrapper*>(*opaque)->on_format(chroma, width, height, pitches,
                                                                lines);
}

void basic_vmem_wrapper::video_cleanup_proxy(void* opaque) {
    static_cast<basic_vmem_wrapper*>(opaque)->on_cleanup();
}

void* basic_vmem_wrapper::video_lock_proxy(void* opaque, void** planes) {
    return static_cast<basic_vmem_wrapper*>(opaque)->on_lock(planes);
}

void basic_vmem_wrapper::video_unlock_proxy(void* opaque, void* picture, void* const* planes) {
    static_cast<basic_vmem_wrapper*>(opaque)->on_unlock(picture, planes);
}

void basic_vmem_wrapper::video_display_proxy(void* opaque, void* picture) {
    static_cast<basic_vmem_wrapper*>(opaque)->on_display(picture);
}

unsigned basic_vmem_wrapper::stub_format(void**, char*, unsigned*, unsigned*, unsigned*,
                                         unsigned*) {
    return 0;
}

void* basic_vmem_wrapper::stub_lock(void*, void** planes) {
    planes[0] = planes[1] = planes[2] = nullptr;
    return nullptr;
}

}  // namespace vlc
