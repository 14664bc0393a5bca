// Translation between positions in a libVLC track description list (counted
// from 0 at its head) and libVLC track ids. The caller owns and releases the
// list.
#ifndef KOVRA_VLC_TRACK_DESCRIPTION_H
#define KOVRA_VLC_TRACK_DESCRIPTION_H

#include <vlc/vlc.h>

namespace vlc {

// -1 for a null list, a negative index, or an index past the end.
int track_id_at_index(const libvlc_track_description_t* list, int index);
// -1 for a negative id (never a position, even when the list holds it) or an
// id the list does not hold.
int track_index_of_id(const libvlc_track_description_t* list, int id);

}  // namespace vlc

#endif  // KOVRA_VLC_TRACK_DESCRIPTION_H
