/*
 * Builds the dialog that names the application's own version as the newest. Its label is filled
 * once at construction, and OK only hides it.
 */
#include "CurrentVersionUptoDateDialog.h"

#include <QCoreApplication>

#include "ui_CurrentVersionUptoDateDialog.h"

CurrentVersionUptoDateDialog::CurrentVersionUptoDateDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::CurrentVersionUptoDateDialog) {
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->setupUi(this);
    // One arg call: a "%2" inside the version could not be filled in again.
    ui->uptoDateLabel->setText(QStringLiteral("%1 %2").arg(
        QCoreApplication::applicationVersion(), tr("is currently the newest version available.")));
    connect(ui->okPushButton, &QPushButton::clicked, this,
            &CurrentVersionUptoDateDialog::okButtonClicked);
}

CurrentVersionUptoDateDialog::~CurrentVersionUptoDateDialog() { delete ui; }

// Hiding keeps the instance alive for the next manual check; MTUpdater owns and deletes it.
void CurrentVersionUptoDateDialog::okButtonClicked() { hide(); }
