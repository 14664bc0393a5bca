#include "vlc_media.h"

#include "vlc_deprecated.h"
#include "vlc_string.h"

namespace vlc {

media::media(libvlc_media_t* md, bool retain) : _md(md) {
    if (retain && _md) libvlc_media_retain(_md);
}

media::media(const media& other) : _md(other._md) {
    if (_md) libvlc_media_retain(_md);
}

media& media::operator=(const media& other) {
    if (this == &other) return *this;
    // Retain first: the other handle may hold the only other reference.
    if (other._md) libvlc_media_retain(other._md);
    reset();
    _md = other._md;
    return *this;
}

media& media::operator=(media&& other) noexcept {
    if (this == &other) return *this;
    reset();
    _md = other._md;
    other._md = nullptr;
    return *this;
}

media::~media() { reset(); }

void media::reset() {
    if (_md) libvlc_media_release(_md);
    _md = nullptr;
}

std::string media::mrl() const {
    if (!_md) return std::string();
    return take_libvlc_string(libvlc_media_get_mrl(_md));
}

std::string media::meta(libvlc_meta_t what) const {
    if (!_md) return std::string();
    return take_libvlc_string(libvlc_media_get_meta(_md, what));
}

void media::set_meta(libvlc_meta_t what, const std::string& value) {
    if (_md) libvlc_media_set_meta(_md, what, value.c_str());
}

bool media::is_parsed() const {
    if (!_md) return false;
    KOVRA_VLC_ALLOW_DEPRECATED_BEGIN
    return libvlc_media_is_parsed(_md) != 0;
    KOVRA_VLC_ALLOW_DEPRECATED_END
}

void media::parse() {
    if (!_md) return;
    KOVRA_VLC_ALLOW_DEPRECATED_BEGIN
    libvlc_media_parse(_md);
    KOVRA_VLC_ALLOW_DEPRECATED_END
}

media create_media(libvlc_instance_t* instance, const char* address, unsigned untrusted_count,
                   const char* const* untrusted_options, unsigned trusted_count,
                   const char* const* trusted_options, bool is_path) {
    if (!instance || !address) return media();
    libvlc_media_t* md = is_path ? libvlc_media_new_path(instance, address)
                                 : libvlc_media_new_location(instance, address);
    if (!md) return media();
    for (unsigned i = 0; untrusted_options && i < untrusted_count; ++i) {
        if (untrusted_options[i])
            libvlc_media_add_option_flag(md, untrusted_options[i], libvlc_media_option_unique);
    }
    for (unsigned i = 0; trusted_options && i < trusted_count; ++i) {
        if (trusted_options[i])
            libvlc_media_add_option_flag(md, trusted_options[i],
                                         libvlc_media_option_unique | libvlc_media_option_trusted);
    }
    return media(md, false);
}

}  // namespace vlc
