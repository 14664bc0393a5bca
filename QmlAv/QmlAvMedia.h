// A libVLC media described for QML: its meta data, its MRL, and the setting
// text and disabled flag of the playlist item that holds it. Nothing is
// cached: every read asks libVLC again. The subclasses say which media is
// described.
#ifndef KOVRA_QMLAVMEDIA_H
#define KOVRA_QMLAVMEDIA_H

#include <QObject>
#include <QPointer>
#include <QString>

#include "QmlAvPlayerHolder.h"
#include "vlc_media.h"

class QmlAvMedia : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString artist READ artist)
    Q_PROPERTY(QString genre READ genre)
    Q_PROPERTY(QString copyright READ copyright)
    Q_PROPERTY(QString album READ album)
    Q_PROPERTY(QString trackNumber READ trackNumber)
    Q_PROPERTY(QString description READ description)
    Q_PROPERTY(QString rating READ rating)
    Q_PROPERTY(QString date READ date)
    Q_PROPERTY(QString URL READ url)
    Q_PROPERTY(QString language READ language)
    Q_PROPERTY(QString nowPlaying READ nowPlaying)
    Q_PROPERTY(QString publisher READ publisher)
    Q_PROPERTY(QString encodedBy READ encodedBy)
    Q_PROPERTY(QString artworkURL READ artworkUrl)
    Q_PROPERTY(QString trackID READ trackId)
    Q_PROPERTY(QString mrl READ mrl)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString setting READ setting WRITE setSetting)
    Q_PROPERTY(bool disabled READ disabled WRITE setDisabled)

public:
    // The described media with its own reference, or an empty handle.
    virtual vlc::media getMedia() const = 0;

    QString artist() const { return metaText(libvlc_meta_Artist); }
    QString genre() const { return metaText(libvlc_meta_Genre); }
    QString copyright() const { return metaText(libvlc_meta_Copyright); }
    QString album() const { return metaText(libvlc_meta_Album); }
    QString trackNumber() const { return metaText(libvlc_meta_TrackNumber); }
    QString description() const { return metaText(libvlc_meta_Description); }
    QString rating() const { return metaText(libvlc_meta_Rating); }
    QString date() const { return metaText(libvlc_meta_Date); }
    QString url() const { return metaText(libvlc_meta_URL); }
    QString language() const { return metaText(libvlc_meta_Language); }
    QString nowPlaying() const { return metaText(libvlc_meta_NowPlaying); }
    QString publisher() const { return metaText(libvlc_meta_Publisher); }
    QString encodedBy() const { return metaText(libvlc_meta_EncodedBy); }
    QString artworkUrl() const { return metaText(libvlc_meta_ArtworkURL); }
    QString trackId() const { return metaText(libvlc_meta_TrackID); }
    QString mrl() const;
    QString title() const { return metaText(libvlc_meta_Title); }
    // Changes libVLC's copy only; the file is not written. Always signals.
    void setTitle(const QString& title);
    // The first playlist item that holds this very media; empty, false or
    // ignored when there is none or the player object is gone.
    QString setting() const;
    void setSetting(const QString& setting);
    bool disabled() const;
    void setDisabled(bool disabled);

signals:
    void titleChanged();

protected:
    explicit QmlAvMedia(QmlAvPlayerHolder* player);

    // The player object's playlist player, or null once it is gone.
    vlc::playlist_player_core* playlistPlayer() const;

private:
    QString metaText(libvlc_meta_t meta) const;
    // The index of the first playlist item holding the described media, or -1.
    int playlistIndex() const;

    // Null once the player object is destroyed; m_holder is used only while
    // it is set.
    QPointer<QObject> m_playerProxy;
    QmlAvPlayerHolder* m_holder;
};

#endif  // KOVRA_QMLAVMEDIA_H
