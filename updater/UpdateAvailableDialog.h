// Shows the application's version, the newer one and its download link.
#pragma once

#include <QDialog>

#include "MTUpdater.h"

namespace Ui {
class UpdateAvailableDialog;
}

class UpdateAvailableDialog : public QDialog {
    Q_OBJECT

public:
    explicit UpdateAvailableDialog(QWidget* parent = nullptr);
    ~UpdateAvailableDialog() override;

    // The description and the importance do not change the dialog. The link
    // is offered only for a plain https address (download_link.h); otherwise
    // the versions are shown without one.
    void setVersionInfo(const QString& version, const QString& downloadURL,
                        const QString& description, MTUpdater::IMPORTANCE importance);

private:
    Ui::UpdateAvailableDialog* ui;
};
