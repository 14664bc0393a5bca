// The update check: fetches the update manifest, compares its version with
// the application's and shows the update dialogs. Everything runs on the GUI
// thread; the request is asynchronous.
#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <chrono>

class QNetworkReply;
class UpdateAvailableDialog;
class CheckingForUpdateDialog;
class CurrentVersionUptoDateDialog;

class MTUpdater : public QObject {
    Q_OBJECT

public:
    // The manifest's "importance": "free", "advice", anything else (or none).
    enum IMPORTANCE { FREE = 0, ADVICE = 1, OTHER = 2 };
    Q_ENUM(IMPORTANCE)

    // How long a transfer may stall before the check counts as failed.
    static constexpr std::chrono::milliseconds kTransferTimeout{15000};
    // A manifest is a few hundred bytes: a larger body fails the check, and
    // the transfer is given up as soon as it passes this size.
    static constexpr qint64 kManifestSizeLimit = 64 * 1024;

    // `url` is the manifest's full address, used as given.
    explicit MTUpdater(QString url, QObject* parent = nullptr);
    ~MTUpdater() override;

    // `manual`: the user asked, so the checking dialog shows while it waits
    // and an up-to-date result is shown too. An automatic check shows only a
    // newer version.
    void checkForUpdate(bool manual);

    // Tests shorten the stall limit; the program keeps kTransferTimeout.
    void setTransferTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds transferTimeout() const;

signals:
    // A manifest was read: a reply without error, status 200, a JSON object
    // with a non-empty "version". Emitted before any dialog is decided.
    void versionReceived(QString version, QString downloadURL, QString description,
                         MTUpdater::IMPORTANCE importance);
    // Anything else: a network error or time-out, another status, a body that
    // is larger than kManifestSizeLimit or no JSON object, a missing or empty
    // "version".
    void checkVersionFail();

private slots:
    void versionDownloaded(QNetworkReply* reply);
    void cancelUpdateSlot();

private:
    // The flags of one request, so that a cancel or a late reply touches only
    // the check it belongs to.
    struct Check {
        bool manual = false;
        bool cancelled = false;
    };

    void handleVersionInfo(const Check& check, const QString& version, const QString& downloadURL,
                           const QString& description, IMPORTANCE importance);
    bool isNewerVersion(const QString& version) const;
    // A user-started check that still waits and has not been cancelled.
    bool manualCheckWaiting() const;

    QString manifestUrl;
    QNetworkAccessManager networkManager;
    UpdateAvailableDialog* updateAvailableDialog;
    CheckingForUpdateDialog* checkingDialog;
    CurrentVersionUptoDateDialog* upToDateDialog;
    QHash<QNetworkReply*, Check> checks;  // outstanding requests
    std::chrono::milliseconds stallLimit = kTransferTimeout;
};
