// The three dialogs as built from their forms: texts in English and with the
// program's built Chinese translation, layout, size, window flags, the
// product picture, and how the buttons, Escape and the close button hide them.
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTranslator>
#include <QtTest>
#include <memory>

#include "CheckingForUpdateDialog.h"
#include "CurrentVersionUptoDateDialog.h"
#include "UpdateAvailableDialog.h"
#include "updater_test_support.h"

namespace {

const QString kIconStyle = QStringLiteral(
    "border-image: url(:/kovra-256.png) 0 0 0 0 stretch stretch;\nborder-width: 0px;");

std::unique_ptr<QDialog> makeDialog(const QString& name) {
    if (name == QLatin1String("CheckingForUpdateDialog"))
        return std::make_unique<CheckingForUpdateDialog>();
    if (name == QLatin1String("CurrentVersionUptoDateDialog"))
        return std::make_unique<CurrentVersionUptoDateDialog>();
    auto dialog = std::make_unique<UpdateAvailableDialog>();
    dialog->setVersionInfo(QStringLiteral("1.0.5"), QStringLiteral("https://kovra.example/k.exe"),
                           QStringLiteral("Fixes."), MTUpdater::ADVICE);
    return dialog;
}

// The text a user reads on `objectName` ("" = the dialog's title).
QString shownText(QDialog& dialog, const QString& objectName) {
    if (objectName.isEmpty()) return dialog.windowTitle();
    if (auto* label = dialog.findChild<QLabel*>(objectName)) return label->text();
    if (auto* button = dialog.findChild<QPushButton*>(objectName)) return button->text();
    return QStringLiteral("<no widget %1>").arg(objectName);
}

// The items of a layout in order: "layout NAME", "spacer W x H POLICY" or
// "widget NAME".
QStringList describe(QLayout* layout) {
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->layout()) {
            items << QStringLiteral("layout ") + item->layout()->objectName();
        } else if (QSpacerItem* spacer = item->spacerItem()) {
            const QSizePolicy::Policy policy = spacer->sizePolicy().horizontalPolicy();
            items << QStringLiteral("spacer %1 x %2 %3")
                         .arg(spacer->sizeHint().width())
                         .arg(spacer->sizeHint().height())
                         .arg(policy == QSizePolicy::Fixed ? "Fixed" : "Expanding");
        } else if (item->widget()) {
            items << QStringLiteral("widget ") + item->widget()->objectName();
        }
    }
    return items;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private:
    void textRows() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");

        auto row = [](const char* dialog, const char* widget, const char* english,
                      const char* chinese) {
            QTest::addRow("%s %s", dialog, *widget ? widget : "title")
                << QString::fromLatin1(dialog) << QString::fromLatin1(widget)
                << QString::fromUtf8(english) << QString::fromUtf8(chinese);
        };
        row("CheckingForUpdateDialog", "", "Update", "更新");
        row("CheckingForUpdateDialog", "label", "Checking for updates...", "检查更新");
        row("CheckingForUpdateDialog", "cancelPushButton", "Cancel", "取消");
        row("CurrentVersionUptoDateDialog", "", "", "");
        row("CurrentVersionUptoDateDialog", "label", "You are up to date!", "已经是最新版本了");
        row("CurrentVersionUptoDateDialog", "uptoDateLabel",
            "1.0.4 is currently the newest version available.", "1.0.4 已经更新到最新版本了。");
        row("CurrentVersionUptoDateDialog", "okPushButton", "OK", "确认");
        row("UpdateAvailableDialog", "", "Kovra Media Player Update Available",
            "科瓦多媒体播放器有新版本了");
        row("UpdateAvailableDialog", "label_2", "Current Version:", "当前版本");
        row("UpdateAvailableDialog", "label", "New Version: ", "新版本");
        row("UpdateAvailableDialog", "label_3", "Download:", "下载");
        row("UpdateAvailableDialog", "currentVersionLabel", "1.0.4", "1.0.4");
        row("UpdateAvailableDialog", "versionLabel", "1.0.5", "1.0.5");
        row("UpdateAvailableDialog", "downloadUrlLabel",
            "<a href=\"https://kovra.example/k.exe\">Click Here!</a>",
            "<a href=\"https://kovra.example/k.exe\">点击这里下载！</a>");
    }

private slots:
    void englishTexts_data() { textRows(); }
    void englishTexts() {
        QFETCH(QString, dialog);
        QFETCH(QString, widget);
        QFETCH(QString, english);
        const std::unique_ptr<QDialog> made = makeDialog(dialog);
        QCOMPARE(shownText(*made, widget), english);
    }

    // The program's own compiled translation, as main installs it.
    void translatedTexts_data() { textRows(); }
    void translatedTexts() {
        QFETCH(QString, dialog);
        QFETCH(QString, widget);
        QFETCH(QString, chinese);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/languages/pc/chinese_simple.qm")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const std::unique_ptr<QDialog> made = makeDialog(dialog);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shownText(*made, widget), chinese);
    }

    void form_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("outerItems");
        QTest::addColumn<QStringList>("namedLayouts");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("fixedSize");
        QTest::addColumn<QString>("iconWidget");

        const int titleOnly = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        QTest::newRow("checking") << "CheckingForUpdateDialog"
                                  << QStringList{"layout horizontalLayout", "spacer 10 x 20 Fixed",
                                                 "layout verticalLayout_2"}
                                  << QStringList{"horizontalLayout_3", "horizontalLayout",
                                                 "verticalLayout", "verticalLayout_2",
                                                 "horizontalLayout_2"}
                                  << titleOnly << false << "widget";
        QTest::newRow("up to date")
            << "CurrentVersionUptoDateDialog"
            << QStringList{"layout horizontalLayout", "spacer 13 x 20 Fixed",
                           "layout verticalLayout_2"}
            << QStringList{"horizontalLayout_3", "horizontalLayout", "verticalLayout",
                           "verticalLayout_2", "horizontalLayout_2"}
            << titleOnly << false << "widget";
        QTest::newRow("update available")
            << "UpdateAvailableDialog"
            << QStringList{"spacer 13 x 20 Fixed", "widget widget", "spacer 13 x 20 Fixed",
                           "layout gridLayout"}
            << QStringList{"horizontalLayout", "gridLayout"}
            // Qt adds the system menu to any window with a title-bar button.
            << int(titleOnly | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) << true
            << "widget_2";
    }

    void form() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, outerItems);
        QFETCH(QStringList, namedLayouts);
        QFETCH(int, flags);
        QFETCH(bool, fixedSize);
        QFETCH(QString, iconWidget);

        const std::unique_ptr<QDialog> made = makeDialog(dialog);
        QCOMPARE(made->objectName(), dialog);
        QCOMPARE(made->size(), QSize(400, 108));
        QVERIFY(!made->isModal());
        QVERIFY(made->isWindow());
        QVERIFY(!made->parent());
        QCOMPARE(int(made->windowFlags() & ~Qt::WindowType_Mask), flags);
        QCOMPARE(made->minimumSize() == QSize(400, 108) && made->maximumSize() == QSize(400, 108),
                 fixedSize);
        QCOMPARE(describe(made->layout()), outerItems);
        QStringList layouts;
        for (QLayout* layout : made->findChildren<QLayout*>()) layouts << layout->objectName();
        for (const QString& name : namedLayouts) QVERIFY2(layouts.contains(name), qPrintable(name));

        auto* icon = made->findChild<QWidget*>(iconWidget);
        QVERIFY(icon);
        QCOMPARE(icon->styleSheet(), kIconStyle);
        QCOMPARE(icon->minimumSize(), QSize(64, 64));
        QCOMPARE(icon->maximumSize(), QSize(64, 64));

        // The picture comes from the program's resources and fills the area.
        QVERIFY(!QImage(QStringLiteral(":/kovra-256.png")).isNull());
        made->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.get()));
        QCOMPARE(icon->size(), QSize(64, 64));
        const QImage drawn = icon->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); y += 2)
            for (int x = 0; x < drawn.width(); x += 2) colours.insert(drawn.pixel(x, y));
        QVERIFY2(colours.size() >= 8, "the icon area shows no picture");
    }

    void checkingDialogParts() {
        CheckingForUpdateDialog dialog;
        auto* bar = dialog.findChild<QProgressBar*>("progressBar");
        QCOMPARE(bar->maximum(), 0);  // a busy indicator
        QCOMPARE(dialog.layout()->contentsMargins().top(), 12);
        QCOMPARE(dialog.layout()->contentsMargins().bottom(), 12);
    }

    void upToDateHeadlineIsBold14() {
        CurrentVersionUptoDateDialog dialog;
        const QFont font = dialog.findChild<QLabel*>("label")->font();
        QCOMPARE(font.pointSize(), 14);
        QVERIFY(font.bold());
    }

    // Cancel hides and reports; Escape and OK only hide.
    void buttonsAndEscapeHide() {
        CheckingForUpdateDialog checking;
        QSignalSpy cancelled(&checking, &CheckingForUpdateDialog::cancelUpdate);
        checking.show();
        QTest::mouseClick(checking.findChild<QPushButton*>("cancelPushButton"), Qt::LeftButton);
        QVERIFY(checking.isHidden());
        QCOMPARE(cancelled.count(), 1);
        checking.show();
        QTest::keyClick(&checking, Qt::Key_Escape);
        QVERIFY(checking.isHidden());
        QCOMPARE(cancelled.count(), 1);

        CurrentVersionUptoDateDialog upToDate;
        upToDate.show();
        QTest::mouseClick(upToDate.findChild<QPushButton*>("okPushButton"), Qt::LeftButton);
        QVERIFY(upToDate.isHidden());
    }

    // The close button only hides the update dialog; it can be shown again.
    void updateDialogClosesToHidden() {
        QPointer<UpdateAvailableDialog> dialog = new UpdateAvailableDialog;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog);
        QVERIFY(dialog->isHidden());
        dialog->show();
        QVERIFY(dialog->isVisible());
        delete dialog;
    }

    // A second call replaces both texts; the version is never read as markup.
    void setVersionInfoReplaces() {
        UpdateAvailableDialog dialog;
        auto* version = dialog.findChild<QLabel*>("versionLabel");
        auto* link = dialog.findChild<QLabel*>("downloadUrlLabel");
        dialog.setVersionInfo("1.0.5", "https://kovra.example/a.exe", "", MTUpdater::FREE);
        dialog.setVersionInfo("2.0.0<b>x</b>", "https://kovra.example/b.exe", "", MTUpdater::OTHER);
        QCOMPARE(version->text(), QStringLiteral("2.0.0<b>x</b>"));
        QCOMPARE(version->textFormat(), Qt::PlainText);
        QCOMPARE(link->text(),
                 QStringLiteral("<a href=\"https://kovra.example/b.exe\">Click Here!</a>"));
        dialog.setVersionInfo("2.0.1", "http://kovra.example/c.exe", "", MTUpdater::OTHER);
        QCOMPARE(version->text(), QStringLiteral("2.0.1"));
        QCOMPARE(link->text(), QString());
    }
};

KOVRA_UPDATER_TEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
