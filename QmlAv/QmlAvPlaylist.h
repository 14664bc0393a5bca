// The playlist of a player for QML. It keeps nothing of its own: every read,
// write and call goes at once to the player object's playlist player.
#ifndef KOVRA_QMLAVPLAYLIST_H
#define KOVRA_QMLAVPLAYLIST_H

#include <QObject>
#include <QQmlListProperty>
#include <QString>
#include <QStringList>

#include "QmlAvMedia.h"
#include "QmlAvPlayerHolder.h"

class QmlAvPlaylist : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint itemCount READ itemCount)
    Q_PROPERTY(bool isPlaying READ isPlaying)
    Q_PROPERTY(int currentItem READ currentItem WRITE setCurrentItem NOTIFY currentItemChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
    Q_PROPERTY(QQmlListProperty<QmlAvMedia> items READ items)

public:
    // The wrapper's playback modes, same numbers. The fixed type keeps a
    // written value outside the enum well defined until it is refused.
    enum Mode : int {
        Single = 0,
        Normal = 1,
        Loop = 2,
    };
    Q_ENUM(Mode)

    // Sets the mode Normal; the playlist player may not be open yet.
    explicit QmlAvPlaylist(QmlAvPlayerHolder* player);

    uint itemCount() const;
    bool isPlaying() const;
    // -1 when there is no current item.
    int currentItem() const;
    // Makes the item current and hands its media to the media player without
    // playing it; an index outside the list is ignored.
    void setCurrentItem(int index);
    Mode mode() const;
    // A value outside Single..Loop is ignored.
    void setMode(Mode mode);
    // Each element is a new description of an item's media that the QML
    // engine owns; QML cannot append to the list, and clearing it empties
    // the playlist.
    QQmlListProperty<QmlAvMedia> items();

    // The index of the new item, or -1.
    Q_INVOKABLE int add(const QString& mrl);
    Q_INVOKABLE int add(QmlAvMedia* media);
    // Options that the configuration trusts reach libVLC as trusted, the
    // others untrusted, each group in the given order.
    Q_INVOKABLE int addWithOptions(const QString& mrl, const QStringList& options);
    Q_INVOKABLE void play();
    // False when idx is not an index of the list.
    Q_INVOKABLE bool playItem(uint idx);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void next();
    Q_INVOKABLE void prev();
    Q_INVOKABLE void clear();
    // False when idx is not an index of the list.
    Q_INVOKABLE bool removeItem(uint idx);
    // Moves an item by count places (negative: towards the front); a move
    // that would leave the list does nothing.
    Q_INVOKABLE void advanceItem(uint idx, int count);

signals:
    // Emitted by the player object when the media player's media changes.
    void currentItemChanged();

private:
    vlc::playlist_player_core& player() const { return m_playerProxy->player(); }

    static int itemsCount(QQmlListProperty<QmlAvMedia>* list);
    static QmlAvMedia* itemsAt(QQmlListProperty<QmlAvMedia>* list, int index);
    static void itemsClear(QQmlListProperty<QmlAvMedia>* list);

    QmlAvPlayerHolder* m_playerProxy;  // the owner; outlives this object
};

#endif  // KOVRA_QMLAVPLAYLIST_H
