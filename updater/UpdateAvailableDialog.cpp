/*
 * Builds the dialog that offers a newer version. The current version is set once. setVersionInfo
 * fills in the newer version and, only when offeredDownloadUrl accepts the address, a link.
 * Activating that link runs the same check again before the desktop opens it.
 */
#include "UpdateAvailableDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "download_link.h"
#include "ui_UpdateAvailableDialog.h"

UpdateAvailableDialog::UpdateAvailableDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::UpdateAvailableDialog) {
    ui->setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    ui->currentVersionLabel->setText(QCoreApplication::applicationVersion());
    // The address comes from the network: it is opened here, after the same
    // check that decided to show it, never by the label on its own.
    connect(ui->downloadUrlLabel, &QLabel::linkActivated, this, [](const QString& link) {
        const QUrl url = kovra::updater::offeredDownloadUrl(link);
        if (!url.isEmpty()) QDesktopServices::openUrl(url);
    });
}

UpdateAvailableDialog::~UpdateAvailableDialog() { delete ui; }

void UpdateAvailableDialog::setVersionInfo(const QString& version, const QString& downloadURL,
                                           const QString& description,
                                           MTUpdater::IMPORTANCE importance) {
    Q_UNUSED(description)
    Q_UNUSED(importance)
    ui->versionLabel->setText(version);
    // Clearing matters because the instance is reused: a link from an earlier, accepted manifest
    // would otherwise stay when the new address is refused.
    if (kovra::updater::offeredDownloadUrl(downloadURL).isEmpty()) {
        ui->downloadUrlLabel->clear();
        return;
    }
    ui->downloadUrlLabel->setText(kovra::updater::downloadAnchor(downloadURL, tr("Click Here!")));
    ui->downloadUrlLabel->setTextFormat(Qt::RichText);
    ui->downloadUrlLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this off, activation reaches the linkActivated handler above instead of Qt opening the
    // href directly.
    ui->downloadUrlLabel->setOpenExternalLinks(false);
}
