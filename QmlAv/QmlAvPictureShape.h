// The picture's own shape: its visible size and sample aspect ratio. libVLC 3
// proposes the decoder's padded size to the memory output (640x360 comes as
// 640x386) and scales the picture into whatever size the output takes, so a
// frame's size says nothing about the aspect ratio the picture is meant to be
// shown with.
#ifndef KOVRA_QMLAVPICTURESHAPE_H
#define KOVRA_QMLAVPICTURESHAPE_H

#include <vlc/vlc.h>

namespace vlc {
class player_core;
}

struct QmlAvPictureShape {
    unsigned width = 0;  // visible size; 0 while unknown
    unsigned height = 0;
    unsigned sarNum = 1;  // sample aspect ratio
    unsigned sarDen = 1;

    bool isKnown() const { return width != 0 && height != 0 && sarNum != 0 && sarDen != 0; }
    // The display aspect ratio; 0 while unknown.
    double aspectRatio() const {
        return isKnown() ? (double(width) * sarNum) / (double(height) * sarDen) : 0.0;
    }
    bool operator==(const QmlAvPictureShape& o) const {
        return width == o.width && height == o.height && sarNum == o.sarNum && sarDen == o.sarDen;
    }
    bool operator!=(const QmlAvPictureShape& o) const { return !(*this == o); }
};

// GUI thread only: asks the player's libVLC media player, which must never be
// called from libVLC's video threads. Unknown while the player has no video
// output.
QmlAvPictureShape readPictureShape(vlc::player_core& player);

// Any thread, libVLC's video threads included: the size, as shown, of the
// video track of the media player's media whose size fits into the size
// libVLC proposes with no more than a decoder's padding around it. Asks only
// the media (never the input or the video output, which may wait for the
// calling thread). False when no track says.
bool readTrackSizeWithin(libvlc_media_player_t* mp, unsigned proposedWidth, unsigned proposedHeight,
                         unsigned* width, unsigned* height);

#endif  // KOVRA_QMLAVPICTURESHAPE_H
