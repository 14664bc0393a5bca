#include "QmlAvSubtitle.h"

#include <vlc/vlc.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <memory>
#include <string>

#include "kovra_assert.h"

namespace {

const char* suffixOfType(QmlAvSubtitle::Type type) {
    switch (type) {
        case QmlAvSubtitle::Microdvd:
            return "sub";
        case QmlAvSubtitle::Subrip:
            return "srt";
        case QmlAvSubtitle::Dks:
            return "dks";
        case QmlAvSubtitle::Vtt:
            return "vtt";
    }
    return nullptr;
}

// The downloaded file is named after the address it came from, and libVLC
// picks its reader partly by the suffix: only subtitle suffixes may pass.
QString downloadSuffix(const QUrl& finalUrl) {
    static const QStringList allowed = {"srt", "ass", "ssa", "sub", "vtt", "smi", "txt"};
    const QString suffix = QFileInfo(finalUrl.fileName(QUrl::FullyDecoded)).suffix().toLower();
    return allowed.contains(suffix) ? suffix : QString();
}

std::string nativeUtf8Path(const QString& path) {
    return QDir::toNativeSeparators(path).toUtf8().toStdString();
}

}  // namespace

QmlAvSubtitle::QmlAvSubtitle(vlc::player_core& player) : QObject(nullptr), m_player(player) {}

QmlAvSubtitle::~QmlAvSubtitle() {
    // The manager deletes a running reply with itself; it must not report
    // into this half-destroyed object.
    if (m_reply) m_reply->disconnect(this);
    delete m_subtitleFile;
    delete m_tempDir;
}

uint QmlAvSubtitle::count() const {
    const int n = m_player.subtitles().track_count();
    return n > 0 ? static_cast<uint>(n) : 0u;
}

int QmlAvSubtitle::track() const { return m_player.subtitles().get_track(); }

void QmlAvSubtitle::setTrack(int track) {
    if (track < 0) return;
    m_player.subtitles().set_track(track);
}

int QmlAvSubtitle::delay() const { return static_cast<int>(m_player.subtitles().get_delay()); }

void QmlAvSubtitle::setDelay(int milliseconds) { m_player.subtitles().set_delay(milliseconds); }

QString QmlAvSubtitle::description(uint i) const {
    libvlc_media_player_t* mp = m_player.basic_player().get_mp();
    if (!mp || i >= count()) return QString();
    // libVLC's list starts with its "Disable" entry; positions are counted
    // from its head, never assumed.
    libvlc_track_description_t* list = libvlc_video_get_spu_description(mp);
    QString name;
    uint position = 0;
    for (const libvlc_track_description_t* entry = list; entry; entry = entry->p_next) {
        if (position++ == i) {
            name = QString::fromUtf8(entry->psz_name);
            break;
        }
    }
    if (list) libvlc_track_description_list_release(list);
    return name;
}

bool QmlAvSubtitle::applySubtitleFile(QTemporaryFile* file) {
    if (!m_player.subtitles().load_file(nativeUtf8Path(file->fileName()))) return false;
    // libVLC reads it later: it stays until the next reset removes the folder.
    file->setAutoRemove(false);
    ++m_loadedCount;
    return true;
}

bool QmlAvSubtitle::ensureTempDir() {
    // Created private to this user; an invalid folder stays until reset.
    if (!m_tempDir) m_tempDir = new QTemporaryDir();
    return m_tempDir->isValid();
}

void QmlAvSubtitle::load(const QUrl& url) {
    if (m_reply) return;
    if (m_loadedCount >= kMaxCreatedFiles) {
        emit loadError();
        return;
    }
    if (url.isLocalFile()) {
        if (m_player.subtitles().load_file(nativeUtf8Path(url.toLocalFile())))
            emit loadFinished();
        else
            emit loadError();
        return;
    }
    // Any other scheme would let the address read local resources.
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        emit loadError();
        return;
    }
    if (!ensureTempDir()) {
        emit loadError();
        return;
    }
    auto file = std::make_unique<QTemporaryFile>(m_tempDir->path() + QDir::separator() +
                                                 QStringLiteral("url-sub-XXXXXX"));
    if (!file->open()) {
        emit loadError();
        return;
    }
    KOVRA_ASSERT(!m_subtitleFile);
    m_subtitleFile = file.release();

    QNetworkRequest request(url);
    // Redirects never go from https to http, and not on for ever.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_reply = m_networkManager.get(request);
    m_reply->setReadBufferSize(4096);
    connect(m_reply, &QNetworkReply::readyRead, this, &QmlAvSubtitle::networkDataReady);
    connect(m_reply, &QNetworkReply::finished, this, &QmlAvSubtitle::downloadFinished);
}

void QmlAvSubtitle::networkDataReady() {
    if (!m_reply) KOVRA_ASSERT(false);
    // abort() ends the download at once (downloadFinished runs inside it):
    // nothing of the download is touched after it.
    if (!m_subtitleFile) {
        m_reply->abort();
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    // Checked before appending, so the file never grows past the limit.
    if (m_subtitleFile->size() + chunk.size() > kMaxSubtitleBytes) {
        m_reply->abort();
        return;
    }
    if (m_subtitleFile->write(chunk) != chunk.size()) m_reply->abort();
}

void QmlAvSubtitle::downloadFinished() {
    if (!m_reply) KOVRA_ASSERT(false);
    // Only a plain 200 carries the file; other successes carry no subtitle.
    // fileName() first gives a file that Qt opened unnamed (O_TMPFILE) its
    // name, which the object's own exists() would miss.
    bool ok = m_reply->error() == QNetworkReply::NoError &&
              m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 &&
              m_subtitleFile && QFile::exists(m_subtitleFile->fileName());
    if (ok) {
        // The suffix comes from where the redirects ended, not where they began.
        const QString suffix = downloadSuffix(m_reply->url());
        ok = !suffix.isEmpty() && m_subtitleFile->flush() &&
             m_subtitleFile->rename(m_subtitleFile->fileName() + QLatin1Char('.') + suffix) &&
             applySubtitleFile(m_subtitleFile);
    }
    // Reported before the download is released: a load from a handler still
    // finds it running and does nothing.
    if (ok)
        emit loadFinished();
    else
        emit loadError();
    endDownload();
}

void QmlAvSubtitle::endDownload() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // A file handed to libVLC stays on disk; any other goes with its object.
    QTemporaryFile* file = m_subtitleFile;
    m_subtitleFile = nullptr;
    delete file;
}

bool QmlAvSubtitle::loadFromString(const QByteArray& subtitles, Type type) {
    const char* suffix = suffixOfType(type);
    if (!suffix) return false;
    if (m_loadedCount >= kMaxCreatedFiles || subtitles.size() > kMaxSubtitleBytes) return false;
    if (!ensureTempDir()) return false;
    QTemporaryFile file(m_tempDir->path() + QDir::separator() + QStringLiteral("str-sub-XXXXXX.") +
                        QLatin1String(suffix));
    if (!file.open()) return false;
    // A short write would hand libVLC a truncated file; an empty text is no
    // subtitle at all.
    const qint64 written = file.write(subtitles);
    if (written <= 0 || written != subtitles.size()) return false;
    // Everything on disk before libVLC opens it.
    file.close();
    if (file.error() != QFileDevice::NoError) return false;
    return applySubtitleFile(&file);
}

void QmlAvSubtitle::reset() {
    // The abort reports the end at once: loadError, and the reply and the
    // file are released.
    if (m_reply) m_reply->abort();
    if (m_subtitleFile) {
        QTemporaryFile* file = m_subtitleFile;
        m_subtitleFile = nullptr;
        delete file;
    }
    if (m_tempDir) {
        // Removes the folder with every file in it, also those libVLC has.
        QTemporaryDir* dir = m_tempDir;
        m_tempDir = nullptr;
        delete dir;
    }
    m_loadedCount = 0;
}
