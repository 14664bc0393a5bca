/*
 * Both lookups walk the list from its head along p_next, counting from 0; with ids 0, 3, 5,
 * position 1 gives id 3 and id 5 gives position 2.
 */
#include "vlc_track_description.h"

namespace vlc {

int track_id_at_index(const libvlc_track_description_t* list, int index) {
    if (!list || index < 0) return -1;
    for (int i = 0; list; list = list->p_next, ++i) {
        if (i == index) return list->i_id;
    }
    return -1;
}

int track_index_of_id(const libvlc_track_description_t* list, int id) {
    if (id < 0) return -1;
    for (int i = 0; list; list = list->p_next, ++i) {
        if (list->i_id == id) return i;
    }
    return -1;
}

}  // namespace vlc
