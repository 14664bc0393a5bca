// The subtitle part of a player: libVLC's subtitle tracks and delay, and
// subtitle files added to the playing media from a local path, a download or
// a text. Files it creates live in a private temporary folder until the
// player's media changes.
#ifndef KOVRA_QMLAVSUBTITLE_H
#define KOVRA_QMLAVSUBTITLE_H

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include "vlc_player_core.h"

class QNetworkReply;
class QTemporaryDir;
class QTemporaryFile;

// Everything runs on the GUI thread.
class QmlAvSubtitle : public QObject {
    Q_OBJECT
    Q_PROPERTY(uint count READ count)
    Q_PROPERTY(int track READ track WRITE setTrack)
    Q_PROPERTY(int delay READ delay WRITE setDelay)

public:
    // Format of a text given to loadFromString.
    enum Type {
        Microdvd = 0,
        Subrip = 1,
        Dks = 16,
        Vtt = 18,
    };
    Q_ENUM(Type)

    // Limits on what is handed to libVLC per media.
    static constexpr quint32 kMaxCreatedFiles = 30;
    static constexpr qint64 kMaxSubtitleBytes = 0x100000;
    // A stalled server must not block later loads for long.
    static constexpr int kTransferTimeoutMs = 15000;
    static constexpr int kMaxRedirects = 5;

    explicit QmlAvSubtitle(vlc::player_core& player);
    ~QmlAvSubtitle() override;

    uint count() const;
    int track() const;
    void setTrack(int track);
    int delay() const;
    void setDelay(int milliseconds);

    Q_INVOKABLE QString description(uint i) const;
    Q_INVOKABLE void load(const QUrl&);
    Q_INVOKABLE bool loadFromString(const QByteArray& subtitles, Type type);

    // The player's media changed: ends a running download and removes every
    // file this object created.
    void reset();

signals:
    void loadFinished();
    void loadError();

private slots:
    void networkDataReady();
    void downloadFinished();

private:
    bool applySubtitleFile(QTemporaryFile* file);
    bool ensureTempDir();
    void endDownload();

    vlc::player_core& m_player;
    QNetworkAccessManager m_networkManager;
    QNetworkReply* m_reply = nullptr;          // the running download, or null
    QTemporaryDir* m_tempDir = nullptr;        // owned; null until first needed
    QTemporaryFile* m_subtitleFile = nullptr;  // owned; set exactly while m_reply is
    quint32 m_loadedCount = 0;                 // created files handed to libVLC since reset
};

#endif  // KOVRA_QMLAVSUBTITLE_H
