#include "ThumbnailNetworkAccess.h"

#include <unistd.h>

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <mutex>

namespace {

// Media servers send thumbnails without any freshness information, which
// makes a cached copy stale at once: a plain request would ask the server again
// each time. A thumbnail in the cache is taken as it is for the rest of the run.
class ThumbnailNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override {
        if (operation != GetOperation ||
            !request.url().path().startsWith(QLatin1String("/localshare/v1/thumbnails/")))
            return QNetworkAccessManager::createRequest(operation, request, data);
        QNetworkRequest thumbnail(request);
        if (cache() && cache()->metaData(request.url()).isValid())
            thumbnail.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                   QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(operation, thumbnail, data);
    }
};

// The core makes the folder private (0700) at start and refuses one that is
// not ours; without such a folder there is no disk cache.
bool isOwnPrivateFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && info.ownerId() == ::getuid() &&
           (info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)) == 0;
}

}  // namespace

ThumbnailNetworkAccessFactory::ThumbnailNetworkAccessFactory(const QString& cacheFolder,
                                                             qint64 maximumBytes)
    : cacheFolder_(cacheFolder), maximumBytes_(maximumBytes) {}

QNetworkAccessManager* ThumbnailNetworkAccessFactory::create(QObject* parent) {
    auto* manager = new ThumbnailNetworkAccessManager(parent);
    if (maximumBytes_ > 0 && isOwnPrivateFolder(cacheFolder_)) {
        auto* cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(cacheFolder_);
        cache->setMaximumCacheSize(maximumBytes_);
        // Thumbnails of an earlier run may be out of date.
        std::call_once(clearedOnce_, [cache] { cache->clear(); });
        manager->setCache(cache);
    }
    return manager;
}
