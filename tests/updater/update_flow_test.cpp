// The checker's decisions as the user sees them: which windows appear for an
// automatic and a user-started check, the checking dialog while the manifest
// is held back by the server, Cancel and Escape, and several checks at once.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "CheckingForUpdateDialog.h"
#include "CurrentVersionUptoDateDialog.h"
#include "MTUpdater.h"
#include "UpdateAvailableDialog.h"
#include "test_media_server.h"
#include "updater_test_support.h"

using kovra::test::Fault;
using kovra::test::findDialog;
using kovra::test::kTimeoutMs;
using kovra::test::manifestJson;
using kovra::test::manifestPath;
using kovra::test::TestMediaServer;
using kovra::test::visibleWindows;

namespace {

const QString kChecking = QStringLiteral("CheckingForUpdateDialog");
const QString kUpToDate = QStringLiteral("CurrentVersionUptoDateDialog");
const QString kUpdate = QStringLiteral("UpdateAvailableDialog");

// A server that holds the manifest back until release().
struct HeldManifest {
    explicit HeldManifest(int status, const QByteArray& body) {
        server.setRoute(manifestPath(), status, body.toStdString());
        server.setFault(manifestPath(), Fault::Hang);
        server.start();
    }
    QString url() const { return QString::fromStdString(server.baseUrl() + manifestPath()); }
    void release(Fault next = Fault::None) { server.setFault(manifestPath(), next); }

    TestMediaServer server;
};

}  // namespace

class UpdateFlowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        // Every updater of a test is gone by now, and with it its dialogs.
        QCOMPARE(visibleWindows(), QStringList{});
    }

    void result_data() {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("windows");

        QTest::newRow("automatic, newer") << false << 200 << "1.0.5" << QStringList{kUpdate};
        QTest::newRow("automatic, same") << false << 200 << "1.0.4" << QStringList{};
        QTest::newRow("automatic, older") << false << 200 << "1.0.3" << QStringList{};
        QTest::newRow("automatic, two parts newer")
            << false << 200 << "2.0" << QStringList{kUpdate};
        QTest::newRow("automatic, failed") << false << 404 << "1.0.5" << QStringList{};
        QTest::newRow("manual, newer") << true << 200 << "1.0.5" << QStringList{kUpdate};
        QTest::newRow("manual, same") << true << 200 << "1.0.4" << QStringList{kUpToDate};
        QTest::newRow("manual, older") << true << 200 << "0.9.0" << QStringList{kUpToDate};
        // No close button: a failed check must not leave the checking dialog up.
        QTest::newRow("manual, failed") << true << 404 << "1.0.5" << QStringList{};
        QTest::newRow("manual, no version") << true << 200 << "" << QStringList{};
    }

    void result() {
        QFETCH(bool, manual);
        QFETCH(int, status);
        QFETCH(QString, version);
        QFETCH(QStringList, windows);

        HeldManifest manifest(status, manifestJson(version, "https://kovra.example/k.exe"));
        MTUpdater updater(manifest.url());
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        QSignalSpy failed(&updater, &MTUpdater::checkVersionFail);
        updater.checkForUpdate(manual);
        QVERIFY(manifest.server.waitForRequests(1));
        // While the server holds the reply, only a user-started check shows.
        QCOMPARE(visibleWindows(), manual ? QStringList{kChecking} : QStringList{});
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        manifest.release();
        QTRY_VERIFY_WITH_TIMEOUT(received.count() + failed.count() == 1, kTimeoutMs);
        QCOMPARE(visibleWindows(), windows);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        if (windows == QStringList{kUpdate}) {
            auto* label = findDialog<UpdateAvailableDialog>()->findChild<QLabel*>("versionLabel");
            QCOMPARE(label->text(), version);
        }
    }

    // Cancel ends the running check without a dialog; the next check the user
    // starts shows its result.
    void cancelEndsOnlyItsOwnCheck() {
        HeldManifest manifest(200, manifestJson("1.0.5", "https://kovra.example/k.exe"));
        MTUpdater updater(manifest.url());
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        updater.checkForUpdate(true);
        QVERIFY(manifest.server.waitForRequests(1));
        auto* checking = findDialog<CheckingForUpdateDialog>();
        QSignalSpy cancelled(checking, &CheckingForUpdateDialog::cancelUpdate);
        QTest::mouseClick(checking->findChild<QPushButton*>("cancelPushButton"), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(visibleWindows(), QStringList{});

        manifest.release();
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kTimeoutMs);
        QCOMPARE(visibleWindows(), QStringList{});

        updater.checkForUpdate(true);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, kTimeoutMs);
        QCOMPARE(visibleWindows(), QStringList{kUpdate});
    }

    // A cancelled check that then fails must not swallow the next result.
    void cancelOfAFailedCheckDoesNotSwallowTheNext() {
        HeldManifest manifest(200, manifestJson("1.0.4", "https://kovra.example/k.exe"));
        MTUpdater updater(manifest.url());
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        QSignalSpy failed(&updater, &MTUpdater::checkVersionFail);
        updater.checkForUpdate(true);
        QVERIFY(manifest.server.waitForRequests(1));
        QTest::mouseClick(
            findDialog<CheckingForUpdateDialog>()->findChild<QPushButton*>("cancelPushButton"),
            Qt::LeftButton);
        manifest.release(Fault::CutBody);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kTimeoutMs);

        manifest.release();
        updater.checkForUpdate(true);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kTimeoutMs);
        QCOMPARE(visibleWindows(), QStringList{kUpToDate});
    }

    // Escape only hides the checking dialog: the result still shows.
    void escapeHidesWithoutCancelling() {
        HeldManifest manifest(200, manifestJson("1.0.4", "https://kovra.example/k.exe"));
        MTUpdater updater(manifest.url());
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        updater.checkForUpdate(true);
        QVERIFY(manifest.server.waitForRequests(1));
        auto* checking = findDialog<CheckingForUpdateDialog>();
        QSignalSpy cancelled(checking, &CheckingForUpdateDialog::cancelUpdate);
        QTest::keyClick(checking, Qt::Key_Escape);
        QCOMPARE(visibleWindows(), QStringList{});
        QCOMPARE(cancelled.count(), 0);

        manifest.release();
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kTimeoutMs);
        QCOMPARE(visibleWindows(), QStringList{kUpToDate});
    }

    // Two checks in flight, each handled with its own flags, in either order.
    void twoChecksInFlight_data() {
        QTest::addColumn<bool>("firstManual");
        QTest::addColumn<bool>("cancelFirst");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("windows");

        // The automatic reply is no "up to date" answer to the user's check,
        // and the user's check still gets one.
        QTest::newRow("automatic, then manual, same")
            << false << false << "1.0.4" << QStringList{kUpToDate};
        QTest::newRow("automatic, then manual, newer")
            << false << false << "1.0.5" << QStringList{kUpdate};
        // The cancel belongs to the first check; the second one was started after it.
        QTest::newRow("cancelled manual, then manual")
            << true << true << "1.0.4" << QStringList{kUpToDate};
        QTest::newRow("manual, then manual") << true << false << "1.0.4" << QStringList{kUpToDate};
    }

    void twoChecksInFlight() {
        QFETCH(bool, firstManual);
        QFETCH(bool, cancelFirst);
        QFETCH(QString, version);
        QFETCH(QStringList, windows);

        HeldManifest manifest(200, manifestJson(version, "https://kovra.example/k.exe"));
        MTUpdater updater(manifest.url());
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        updater.checkForUpdate(firstManual);
        QVERIFY(manifest.server.waitForRequests(1));
        if (cancelFirst)
            QTest::mouseClick(
                findDialog<CheckingForUpdateDialog>()->findChild<QPushButton*>("cancelPushButton"),
                Qt::LeftButton);
        updater.checkForUpdate(true);
        QVERIFY(manifest.server.waitForRequests(2));
        QCOMPARE(visibleWindows(), QStringList{kChecking});

        manifest.release();
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, kTimeoutMs);
        QCOMPARE(visibleWindows(), windows);
    }

    // A checker that goes while its request waits takes its dialogs along and
    // leaves nothing behind that a late reply could reach.
    void destroyedWhileWaiting() {
        HeldManifest manifest(200, manifestJson("1.0.5", "https://kovra.example/k.exe"));
        {
            MTUpdater updater(manifest.url());
            updater.checkForUpdate(true);
            QVERIFY(manifest.server.waitForRequests(1));
            QCOMPARE(visibleWindows(), QStringList{kChecking});
        }
        QCOMPARE(findDialog<CheckingForUpdateDialog>(), nullptr);
        manifest.release();
        QCoreApplication::processEvents();
        QCOMPARE(visibleWindows(), QStringList{});
    }

    // The result dialogs close by their buttons and stay available.
    void resultDialogsHideAndShowAgain() {
        TestMediaServer server;
        server.setRoute(manifestPath(), 200,
                        manifestJson("1.0.4", "https://kovra.example/k.exe").toStdString());
        server.start();
        MTUpdater updater(QString::fromStdString(server.baseUrl() + manifestPath()));
        QSignalSpy received(&updater, &MTUpdater::versionReceived);
        for (int round = 1; round <= 2; ++round) {
            updater.checkForUpdate(true);
            QTRY_COMPARE_WITH_TIMEOUT(received.count(), round, kTimeoutMs);
            QCOMPARE(visibleWindows(), QStringList{kUpToDate});
            QTest::mouseClick(
                findDialog<CurrentVersionUptoDateDialog>()->findChild<QPushButton*>("okPushButton"),
                Qt::LeftButton);
            QCOMPARE(visibleWindows(), QStringList{});
        }
    }
};

KOVRA_UPDATER_TEST_MAIN(UpdateFlowTest)
#include "update_flow_test.moc"
