// Tells the user, after a check they started, that nothing newer exists.
#pragma once

#include <QDialog>

namespace Ui {
class CurrentVersionUptoDateDialog;
}

class CurrentVersionUptoDateDialog : public QDialog {
    Q_OBJECT

public:
    explicit CurrentVersionUptoDateDialog(QWidget* parent = nullptr);
    ~CurrentVersionUptoDateDialog() override;

private slots:
    void okButtonClicked();

private:
    Ui::CurrentVersionUptoDateDialog* ui;
};
