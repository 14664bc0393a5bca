// Owning handle of one libVLC media reference, and making a media from an
// address with per-media options.
#ifndef KOVRA_VLC_MEDIA_H
#define KOVRA_VLC_MEDIA_H

#include <vlc/vlc.h>

#include <string>

namespace vlc {

class media {
public:
    media() = default;
    // Set retain when the caller keeps its own reference; clear it to take
    // over a reference that libVLC returned.
    media(libvlc_media_t* md, bool retain);
    media(const media& other);
    media(media&& other) noexcept : _md(other._md) { other._md = nullptr; }
    media& operator=(const media& other);
    media& operator=(media&& other) noexcept;
    ~media();

    void reset();
    libvlc_media_t* get_md() const { return _md; }

    std::string mrl() const;
    std::string meta(libvlc_meta_t what) const;
    void set_meta(libvlc_meta_t what, const std::string& value);
    bool is_parsed() const;
    // Synchronous: returns when meta data and tracks are known.
    void parse();

private:
    libvlc_media_t* _md = nullptr;  // one owned reference, or null
};

// Two handles stand for the same media when they hold the same libVLC media.
inline bool operator==(const media& a, const media& b) { return a.get_md() == b.get_md(); }
inline bool operator!=(const media& a, const media& b) { return !(a == b); }

// Untrusted options are added as unique; trusted ones also carry libVLC's
// trusted flag, which lets options that libVLC deems unsafe take effect.
// A null instance or an address libVLC refuses gives an empty media.
media create_media(libvlc_instance_t* instance, const char* address, unsigned untrusted_count,
                   const char* const* untrusted_options, unsigned trusted_count,
                   const char* const* trusted_options, bool is_path);

}  // namespace vlc

#endif  // KOVRA_VLC_MEDIA_H
