// The Qt Quick Test runner for the tst_*.qml files beside it: registers the
// QmlAv module and the program's playback settings before the first test
// file loads, and gives the files the folder of the generated media as the
// context property "mediaDir" (a file:// URL ending in "/").
#include <QDir>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

#include "QmlAvModule.h"
#include "playback_test_support.h"
#include "player_test_main.h"
#include "test_media.h"

class QmlAvQuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        registerQmlAvModule();
        kovra::test::configurePlayback();
        // Every test function makes its own players.
        kovra::test::keepLibvlcPluginsLoaded();
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        const QString dir = QString::fromStdString(kovra::test::media_dir()) + QLatin1Char('/');
        engine->rootContext()->setContextProperty(
            QStringLiteral("mediaDir"), QUrl::fromLocalFile(dir).toString(QUrl::FullyEncoded));
    }
};

int main(int argc, char** argv) {
    QTemporaryDir tempRoot(QDir::tempPath() + QStringLiteral("/kovra-player-XXXXXX"));
    if (!kovra::test::prepareTestProcess(tempRoot)) return 1;
    kovra::test::useOpenGlSceneGraph();
    QTEST_SET_MAIN_SOURCE_PATH
    QmlAvQuickTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "qmlav_player", KOVRA_QUICK_TEST_DIR, &setup);
}

#include "quick_test_main.moc"
