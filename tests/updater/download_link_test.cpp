// The download link of the update dialog: which addresses are offered and
// opened. Opening goes through QDesktopServices to recording URL handlers, so
// nothing is really opened; a click on the label is a real mouse click.
#include "download_link.h"

#include <QDesktopServices>
#include <QLabel>
#include <QtTest>

#include "UpdateAvailableDialog.h"
#include "updater_test_support.h"

// Records every address handed to QDesktopServices::openUrl.
class RecordingUrlHandler : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

class DownloadLinkTest : public QObject {
    Q_OBJECT

private:
    RecordingUrlHandler handler;
    const QStringList schemes{"https", "http", "file", "javascript", "ftp", "data"};

    // A left click on the start of the label's text, where the link is drawn.
    static void clickText(QLabel* label) {
        const int x = label->contentsRect().left() + label->margin() + label->indent() +
                      label->fontMetrics().horizontalAdvance(QStringLiteral("Cl"));
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label->height() / 2));
    }

private slots:
    void initTestCase() {
        for (const QString& scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, &handler, "open");
    }
    void cleanupTestCase() {
        for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    void init() { handler.opened.clear(); }

    void link_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("href");  // as written in the label's text

        QTest::newRow("https") << "https://kovra.example/download/Kovra-1.0.5.exe" << true
                               << "https://kovra.example/download/Kovra-1.0.5.exe";
        QTest::newRow("https with a port")
            << "https://kovra.example:8443/k.exe" << true << "https://kovra.example:8443/k.exe";
        QTest::newRow("ampersand in the query") << "https://kovra.example/get?a=1&b=2" << true
                                                << "https://kovra.example/get?a=1&amp;b=2";
        QTest::newRow("encoded quote")
            << "https://kovra.example/a%22b.exe" << true << "https://kovra.example/a%22b.exe";
        QTest::newRow("http") << "http://kovra.example/k.exe" << false << "";
        QTest::newRow("file") << "file:///etc/passwd" << false << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "";
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << "";
        QTest::newRow("ftp") << "ftp://kovra.example/k.exe" << false << "";
        QTest::newRow("user and password")
            << "https://user:secret@kovra.example/k.exe" << false << "";
        QTest::newRow("user only") << "https://user@kovra.example/k.exe" << false << "";
        QTest::newRow("empty user info") << "https://@kovra.example/k.exe" << false << "";
        QTest::newRow("no host") << "https:///k.exe" << false << "";
        QTest::newRow("no scheme") << "//kovra.example/k.exe" << false << "";
        QTest::newRow("relative path") << "/download/k.exe" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("quote ends the attribute")
            << "https://kovra.example/k.exe\" onclick=\"x" << false << "";
        QTest::newRow("markup") << "https://kovra.example/\"><b>bold</b><a href=\"https://x"
                                << false << "";
        QTest::newRow("angle brackets") << "https://kovra.example/<img src=x>" << false << "";
        QTest::newRow("blank") << "https://kovra.example/a b.exe" << false << "";
    }

    void link() {
        QFETCH(QString, address);
        QFETCH(bool, offered);
        QFETCH(QString, href);

        UpdateAvailableDialog dialog;
        dialog.setVersionInfo("1.0.5", address, "", MTUpdater::ADVICE);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* label = dialog.findChild<QLabel*>("downloadUrlLabel");
        QVERIFY(!label->openExternalLinks());
        // The versions are shown whether or not the link is.
        QCOMPARE(dialog.findChild<QLabel*>("versionLabel")->text(), QStringLiteral("1.0.5"));
        QCOMPARE(dialog.findChild<QLabel*>("currentVersionLabel")->text(), QStringLiteral("1.0.4"));

        if (offered) {
            QCOMPARE(label->text(), QStringLiteral("<a href=\"%1\">Click Here!</a>").arg(href));
            QVERIFY(label->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
            clickText(label);
            QTRY_COMPARE_WITH_TIMEOUT(handler.opened.size(), 1, kovra::test::kTimeoutMs);
            QCOMPARE(handler.opened.at(0), QUrl(address, QUrl::StrictMode));
            QCOMPARE(handler.opened.at(0).toString(QUrl::FullyEncoded), address);
        } else {
            QCOMPARE(label->text(), QString());
            clickText(label);
            // Whatever reaches the label's signal still passes the same check.
            emit label->linkActivated(address);
            QCOMPARE(handler.opened, QList<QUrl>{});
        }
    }

    // The rule on its own, for addresses the label could never hand over.
    void offeredAddressRule_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https") << "https://kovra.example/k" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://kovra.example/k" << true;
        QTest::newRow("user info") << "https://a:b@kovra.example/k" << false;
        QTest::newRow("http") << "http://kovra.example/k" << false;
        QTest::newRow("blank") << "https://kovra.example/a b" << false;
        QTest::newRow("quote") << "https://kovra.example/a\"b" << false;
    }
    void offeredAddressRule() {
        QFETCH(QString, address);
        QFETCH(bool, offered);
        QCOMPARE(!kovra::updater::offeredDownloadUrl(address).isEmpty(), offered);
    }
};

KOVRA_UPDATER_TEST_MAIN(DownloadLinkTest)
#include "download_link_test.moc"
