// The player object as its playlist and its media descriptions see it: the
// QObject that a description guards (a script may keep a description after
// the player object is gone) and the playlist player it owns.
#ifndef KOVRA_QMLAVPLAYERHOLDER_H
#define KOVRA_QMLAVPLAYERHOLDER_H

#include "vlc_player_core.h"

class QObject;

class QmlAvPlayerHolder {
public:
    // The player object itself; it implements this interface. Called while
    // the player object builds its members, so it must only return itself.
    virtual QObject* playerObject() = 0;
    // The playlist player; valid for the player object's whole life.
    virtual vlc::playlist_player_core& player() = 0;

protected:
    // Never deleted through this interface.
    ~QmlAvPlayerHolder() = default;
};

#endif  // KOVRA_QMLAVPLAYERHOLDER_H
