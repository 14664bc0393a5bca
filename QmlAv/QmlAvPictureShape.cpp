/*
 * Reads the picture's visible size and sample aspect ratio from libVLC in two ways.
 * readPictureShape asks the media player's video output for the size and then the media's tracks
 * for the aspect. readTrackSizeWithin asks only the media's tracks and accepts a track whose shown
 * size lies within a padded proposal. Each path takes a reference on the media and a track array,
 * and releases both before returning.
 */
#include "QmlAvPictureShape.h"

#include <utility>

#include "vlc_player_core.h"

namespace {

// The sample aspect ratio of the video track being shown (or of the first
// video track); 1:1 when libVLC does not say.
void readSampleAspect(libvlc_media_player_t* mp, QmlAvPictureShape& shape) {
    libvlc_media_t* md = libvlc_media_player_get_media(mp);
    if (!md) return;
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(md, &tracks);
    const int current = libvlc_video_get_track(mp);
    const libvlc_media_track_t* chosen = nullptr;
    for (unsigned i = 0; i < count; ++i) {
        const libvlc_media_track_t* track = tracks[i];
        if (track->i_type != libvlc_track_video || !track->video) continue;
        // The first video track is kept as a fallback; a track whose id matches the current video
        // track replaces it and ends the search.
        if (!chosen || track->i_id == current) chosen = track;
        if (track->i_id == current) break;
    }
    // A zero numerator or denominator counts as unknown and leaves the default 1:1.
    if (chosen && chosen->video->i_sar_num != 0 && chosen->video->i_sar_den != 0) {
        shape.sarNum = chosen->video->i_sar_num;
        shape.sarDen = chosen->video->i_sar_den;
    }
    if (tracks) libvlc_media_tracks_release(tracks, count);
    libvlc_media_release(md);
}

// Decoders pad a picture to their block size and some rows beyond (1080
// lines come as 1090); more than this is not padding.
constexpr unsigned kMaxPadding = 64;

bool isTransposed(libvlc_video_orient_t orientation) {
    return orientation == libvlc_video_orient_left_top ||
           orientation == libvlc_video_orient_left_bottom ||
           orientation == libvlc_video_orient_right_top ||
           orientation == libvlc_video_orient_right_bottom;
}

}  // namespace

QmlAvPictureShape readPictureShape(vlc::player_core& player) {
    QmlAvPictureShape shape;
    libvlc_media_player_t* mp = player.basic_player().get_mp();
    if (!mp) return shape;
    unsigned width = 0;
    unsigned height = 0;
    // Video output 0 is asked. A failure or a zero dimension returns the whole shape unknown, with
    // the aspect still 1:1.
    if (libvlc_video_get_size(mp, 0, &width, &height) != 0 || width == 0 || height == 0) {
        return shape;
    }
    shape.width = width;
    shape.height = height;
    readSampleAspect(mp, shape);
    return shape;
}

bool readTrackSizeWithin(libvlc_media_player_t* mp, unsigned proposedWidth, unsigned proposedHeight,
                         unsigned* width, unsigned* height) {
    if (!mp) return false;
    libvlc_media_t* md = libvlc_media_player_get_media(mp);
    if (!md) return false;
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(md, &tracks);
    bool found = false;
    // The loop stops at the first video track that fits.
    for (unsigned i = 0; i < count && !found; ++i) {
        const libvlc_media_track_t* track = tracks[i];
        if (track->i_type != libvlc_track_video || !track->video) continue;
        unsigned w = track->video->i_width;
        unsigned h = track->video->i_height;
        // Compared as shown: a 1080x1920 track with a transposed orientation is treated as
        // 1920x1080.
        if (isTransposed(track->video->i_orientation)) std::swap(w, h);
        if (w == 0 || h == 0 || w > proposedWidth || h > proposedHeight) continue;
        // E.g. proposal 640x386 with track 640x360: the differences are 0 and 26, both within 64,
        // so 640x360 is taken. The subtraction cannot wrap, since w and h are already at most the
        // proposal.
        if (proposedWidth - w > kMaxPadding || proposedHeight - h > kMaxPadding) continue;
        *width = w;
        *height = h;
        found = true;
    }
    if (tracks) libvlc_media_tracks_release(tracks, count);
    libvlc_media_release(md);
    return found;
}
