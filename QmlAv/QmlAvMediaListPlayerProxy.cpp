#include "QmlAvMediaListPlayerProxy.h"

#include <utility>

QmlAvMediaListPlayerProxy::QmlAvMediaListPlayerProxy(
    std::shared_ptr<vlc::playlist_player_core> player, QObject* parent)
    : QmlAvPlayerProxy(std::move(player), parent) {
    // At the end of an item libVLC's list player has already started the
    // next one; moving on here as well would skip every other item. A
    // failed item is still skipped by the error timer, since libVLC's list
    // player does not move on after an error.
    keepPlaylistAtEnd();
}

QmlAvMediaListPlayerProxy::~QmlAvMediaListPlayerProxy() = default;

void QmlAvMediaListPlayerProxy::handleLibvlcEvent(const LibvlcEvent& e) {
    const libvlc_event_t& event = e.libvlcEvent();
    // The media pointers are never read: the item may be gone by now.
    switch (event.type) {
        case libvlc_MediaListItemAdded:
            emit mediaListItemAdded(event.u.media_list_item_added.index);
            break;
        case libvlc_MediaListWillAddItem:
            emit mediaListWillAddItem(event.u.media_list_will_add_item.index);
            break;
        case libvlc_MediaListItemDeleted:
            emit mediaListItemDeleted(event.u.media_list_item_deleted.index);
            break;
        case libvlc_MediaListWillDeleteItem:
            emit mediaListWillDeleteItem(event.u.media_list_will_delete_item.index);
            break;
        case libvlc_MediaListPlayerPlayed:
            emit mediaListPlayerPlayed();
            break;
        case libvlc_MediaListPlayerNextItemSet:
            emit mediaListPlayerNextItemSet();
            break;
        case libvlc_MediaListPlayerStopped:
            emit mediaListPlayerStopped();
            break;
        default:
            QmlAvPlayerProxy::handleLibvlcEvent(e);
            break;
    }
}
