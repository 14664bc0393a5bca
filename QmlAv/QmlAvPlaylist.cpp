/*
 * Forwards every QML property and call to the playlist player that the holder returns, so each
 * read reflects the player at that moment. The items list has no data of its own: its count,
 * element and clear callbacks recover the playlist from list->object and go through the same
 * player. addWithOptions splits its options by the configuration's trust check before handing both
 * groups to add_media.
 */
#include "QmlAvPlaylist.h"

#include <QByteArray>
#include <QList>
#include <QQmlEngine>
#include <vector>

#include "QmlAvConfig.h"
#include "QmlAvMediaMedia.h"

QmlAvPlaylist::QmlAvPlaylist(QmlAvPlayerHolder* player) : QObject(nullptr), m_playerProxy(player) {
    this->player().set_playback_mode(vlc::mode_normal);
}

uint QmlAvPlaylist::itemCount() const { return player().item_count(); }

// Only the playing state counts, so opening, buffering and paused media all read as false.
bool QmlAvPlaylist::isPlaying() const {
    return player().basic_player().get_state() == libvlc_Playing;
}

int QmlAvPlaylist::currentItem() const { return player().current_index(); }

void QmlAvPlaylist::setCurrentItem(int index) {
    // A negative index lands outside the list and is ignored there.
    player().set_current_index(static_cast<unsigned>(index));
}

QmlAvPlaylist::Mode QmlAvPlaylist::mode() const {
    return static_cast<Mode>(player().playback_mode());
}

void QmlAvPlaylist::setMode(Mode mode) {
    const int value = static_cast<int>(mode);
    // A QML write outside the enum still arrives as a Mode; for example 3 gives value 3, which is
    // above Loop (2), so the player keeps its mode.
    if (value < Single || value > Loop) return;
    player().set_playback_mode(static_cast<vlc::playback_mode_e>(value));
}

QQmlListProperty<QmlAvMedia> QmlAvPlaylist::items() {
    // The data pointer stays null because each callback finds the playlist through list->object;
    // the null append is what keeps QML from appending.
    return QQmlListProperty<QmlAvMedia>(this, nullptr, nullptr, &QmlAvPlaylist::itemsCount,
                                        &QmlAvPlaylist::itemsAt, &QmlAvPlaylist::itemsClear);
}

int QmlAvPlaylist::itemsCount(QQmlListProperty<QmlAvMedia>* list) {
    return static_cast<int>(static_cast<QmlAvPlaylist*>(list->object)->itemCount());
}

QmlAvMedia* QmlAvPlaylist::itemsAt(QQmlListProperty<QmlAvMedia>* list, int index) {
    // Each access builds a new object, so reading the same index twice gives two distinct objects.
    auto* self = static_cast<QmlAvPlaylist*>(list->object);
    // An index outside the list gives a description of no media.
    auto* item = new QmlAvMediaMedia(self->m_playerProxy,
                                     self->player().item_media(static_cast<unsigned>(index)));
    // Hands the new object to the QML garbage collector, so it is freed once no script refers to
    // it.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::JavaScriptOwnership);
    return item;
}

void QmlAvPlaylist::itemsClear(QQmlListProperty<QmlAvMedia>* list) {
    static_cast<QmlAvPlaylist*>(list->object)->clear();
}

int QmlAvPlaylist::add(const QString& mrl) {
    const QByteArray utf8 = mrl.toUtf8();
    // No untrusted and no trusted options, the same call that addWithOptions makes with both
    // groups filled.
    return player().add_media(utf8.constData(), 0, nullptr, 0, nullptr, false);
}

int QmlAvPlaylist::add(QmlAvMedia* media) {
    // A null media gets the same -1 that a failed add returns.
    if (!media) return -1;
    return player().add_item(media->getMedia());
}

int QmlAvPlaylist::addWithOptions(const QString& mrl, const QStringList& options) {
    // The converted texts live until the media is made.
    QList<QByteArray> texts;
    for (const QString& option : options) texts.append(option.toUtf8());
    std::vector<const char*> untrusted;
    std::vector<const char*> trusted;
    const QmlAvConfig& config = QmlAvConfig::instance();
    // texts[i] holds the bytes of options[i], so the index pairs each option with its text; with
    // options a, b and c where only b is trusted, untrusted becomes {a, c} and trusted becomes
    // {b}.
    for (int i = 0; i < options.size(); ++i) {
        std::vector<const char*>& group = config.isTrustedOption(options[i]) ? trusted : untrusted;
        group.push_back(texts[i].constData());
    }
    const QByteArray utf8 = mrl.toUtf8();
    return player().add_media(utf8.constData(), static_cast<unsigned>(untrusted.size()),
                              untrusted.empty() ? nullptr : untrusted.data(),
                              static_cast<unsigned>(trusted.size()),
                              trusted.empty() ? nullptr : trusted.data(), false);
}

void QmlAvPlaylist::play() { player().play(); }

bool QmlAvPlaylist::playItem(uint idx) { return player().play_index(idx); }

void QmlAvPlaylist::pause() { player().pause(); }

void QmlAvPlaylist::togglePause() {
    // Anything but playing (paused, stopped, ended, failed) starts playing.
    if (player().basic_player().get_state() == libvlc_Playing)
        player().pause();
    else
        player().play();
}

void QmlAvPlaylist::stop() { player().stop(); }

void QmlAvPlaylist::next() { player().next(); }

void QmlAvPlaylist::prev() { player().prev(); }

void QmlAvPlaylist::clear() { player().clear(); }

bool QmlAvPlaylist::removeItem(uint idx) { return player().remove_item(idx); }

void QmlAvPlaylist::advanceItem(uint idx, int count) { player().move_item(idx, count); }
