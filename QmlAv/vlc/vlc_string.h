// Texts that libVLC hands over: each must be released with libvlc_free, once.
#ifndef KOVRA_VLC_STRING_H
#define KOVRA_VLC_STRING_H

#include <vlc/vlc.h>

#include <string>

namespace vlc {

// A copy of `text`, which is released; "" for null.
inline std::string take_libvlc_string(char* text) {
    if (!text) return std::string();
    std::string copy(text);
    libvlc_free(text);
    return copy;
}

}  // namespace vlc

#endif  // KOVRA_VLC_STRING_H
