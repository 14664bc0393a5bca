#include "CheckingForUpdateDialog.h"

#include "ui_CheckingForUpdateDialog.h"

CheckingForUpdateDialog::CheckingForUpdateDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::CheckingForUpdateDialog) {
    // A title bar without buttons: the check ends by its result or by Cancel.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui->setupUi(this);
    connect(ui->cancelPushButton, &QPushButton::clicked, this,
            &CheckingForUpdateDialog::cancelUpdateSlot);
}

CheckingForUpdateDialog::~CheckingForUpdateDialog() { delete ui; }

void CheckingForUpdateDialog::cancelUpdateSlot() {
    hide();
    emit cancelUpdate();
}
