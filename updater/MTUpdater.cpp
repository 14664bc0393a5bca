#include "MTUpdater.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <optional>

#include "CheckingForUpdateDialog.h"
#include "CurrentVersionUptoDateDialog.h"
#include "UpdateAvailableDialog.h"
#include "version_compare.h"

namespace {

struct Manifest {
    QString version;
    QString downloadURL;
    QString importance;
    QString description;
};

// Only a complete answer of the server counts; a missing version must not
// look like "nothing newer".
std::optional<Manifest> readManifest(QNetworkReply* reply) {
    if (reply->error() != QNetworkReply::NoError) return std::nullopt;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    // A member that is not a string reads as "".
    Manifest manifest{object.value(QStringLiteral("version")).toString(),
                      object.value(QStringLiteral("downloadURL")).toString(),
                      object.value(QStringLiteral("importance")).toString(),
                      object.value(QStringLiteral("description")).toString()};
    if (manifest.version.isEmpty()) return std::nullopt;
    return manifest;
}

MTUpdater::IMPORTANCE importanceOf(const QString& text) {
    if (text == QLatin1String("free")) return MTUpdater::FREE;
    if (text == QLatin1String("advice")) return MTUpdater::ADVICE;
    return MTUpdater::OTHER;
}

}  // namespace

constexpr std::chrono::milliseconds MTUpdater::kTransferTimeout;
constexpr qint64 MTUpdater::kManifestSizeLimit;

MTUpdater::MTUpdater(QString url, QObject* parent) : QObject(parent), manifestUrl(std::move(url)) {
    qRegisterMetaType<MTUpdater::IMPORTANCE>();
    connect(&networkManager, &QNetworkAccessManager::finished, this, &MTUpdater::versionDownloaded);
    updateAvailableDialog = new UpdateAvailableDialog;
    checkingDialog = new CheckingForUpdateDialog;
    connect(checkingDialog, &CheckingForUpdateDialog::cancelUpdate, this,
            &MTUpdater::cancelUpdateSlot);
    upToDateDialog = new CurrentVersionUptoDateDialog;
}

MTUpdater::~MTUpdater() {
    // The manager outlives this body and releases the replies it still owns;
    // nothing of that may reach the slots of a half-destroyed checker.
    networkManager.disconnect(this);
    // The dialogs have no parent; they go with the checker that shows them.
    delete upToDateDialog;
    delete checkingDialog;
    delete updateAvailableDialog;
}

void MTUpdater::setTransferTimeout(std::chrono::milliseconds timeout) { stallLimit = timeout; }

std::chrono::milliseconds MTUpdater::transferTimeout() const { return stallLimit; }

void MTUpdater::checkForUpdate(bool manual) {
    QNetworkRequest request{QUrl(manifestUrl)};
    // Redirects are followed, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(stallLimit.count()));
    QNetworkReply* reply = networkManager.get(request);
    // Qt would otherwise keep all that a server sends, without end. A body
    // past the limit is no manifest: the abort ends the reply as failed.
    reply->setReadBufferSize(kManifestSizeLimit + 1);
    connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > kManifestSizeLimit) reply->abort();
    });
    checks.insert(reply, Check{manual, false});
    if (manual) {
        checkingDialog->show();
        checkingDialog->raise();
    }
}

void MTUpdater::versionDownloaded(QNetworkReply* reply) {
    reply->deleteLater();
    const auto found = checks.constFind(reply);
    if (found == checks.constEnd()) return;
    const Check check = found.value();
    checks.erase(found);

    const std::optional<Manifest> manifest = readManifest(reply);
    if (!manifest) {
        // The checking dialog has no close button: a failed check must not
        // leave it waiting for ever.
        if (check.manual && !check.cancelled && !manualCheckWaiting()) checkingDialog->hide();
        emit checkVersionFail();
        return;
    }
    const IMPORTANCE importance = importanceOf(manifest->importance);
    emit versionReceived(manifest->version, manifest->downloadURL, manifest->description,
                         importance);
    handleVersionInfo(check, manifest->version, manifest->downloadURL, manifest->description,
                      importance);
}

void MTUpdater::handleVersionInfo(const Check& check, const QString& version,
                                  const QString& downloadURL, const QString& description,
                                  IMPORTANCE importance) {
    // The user closed this check with Cancel; another one may own the
    // checking dialog by now.
    if (check.cancelled) return;
    if (check.manual) checkingDialog->hide();
    if (isNewerVersion(version)) {
        updateAvailableDialog->setVersionInfo(version, downloadURL, description, importance);
        updateAvailableDialog->show();
        updateAvailableDialog->raise();
    } else if (check.manual) {
        upToDateDialog->show();
        upToDateDialog->raise();
    }
}

void MTUpdater::cancelUpdateSlot() {
    for (Check& check : checks)
        if (check.manual) check.cancelled = true;
}

bool MTUpdater::isNewerVersion(const QString& version) const {
    return kovra::updater::isNewerVersion(version, QCoreApplication::applicationVersion());
}

bool MTUpdater::manualCheckWaiting() const {
    for (const Check& check : checks)
        if (check.manual && !check.cancelled) return true;
    return false;
}
