// The QML engine's network access, with a disk cache that keeps the thumbnails
// of this run: a tile that scrolls back into view, or a folder opened again,
// shows its thumbnail without asking the server a second time. The cache lives
// in the core's private "thumbnail" folder and is bounded in size.
#ifndef KOVRA_THUMBNAIL_NETWORK_ACCESS_H
#define KOVRA_THUMBNAIL_NETWORK_ACCESS_H

#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <mutex>

class ThumbnailNetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    ThumbnailNetworkAccessFactory(const QString& cacheFolder, qint64 maximumBytes);

    // Called by the engine on its loader threads.
    QNetworkAccessManager* create(QObject* parent) override;

private:
    const QString cacheFolder_;
    const qint64 maximumBytes_;
    std::once_flag clearedOnce_;
};

#endif  // KOVRA_THUMBNAIL_NETWORK_ACCESS_H
