// Shown while a check that the user started waits for the manifest.
#pragma once

#include <QDialog>

namespace Ui {
class CheckingForUpdateDialog;
}

class CheckingForUpdateDialog : public QDialog {
    Q_OBJECT

public:
    explicit CheckingForUpdateDialog(QWidget* parent = nullptr);
    ~CheckingForUpdateDialog() override;

signals:
    // The user pressed Cancel. Escape only hides the dialog.
    void cancelUpdate();

private slots:
    void cancelUpdateSlot();

private:
    Ui::CheckingForUpdateDialog* ui;
};
