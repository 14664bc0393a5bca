// The player types when libVLC cannot start (libvlc_new fails, as when its
// plugins are missing; a preloaded library makes it fail here): every player
// constructed logs "Couldn't create libvlc instance. Check vlc plugins dir."
// once, at critical level in the category "default", and tries libVLC again;
// the player then reads empty values, plays nothing and emits nothing; and a
// scene with a player and a surface still loads and runs without picture.
#include <dlfcn.h>

#include <QMessageLogContext>
#include <QQuickItem>
#include <QQuickView>
#include <QUrl>
#include <QVector>
#include <QtTest>
#include <memory>

#include "QmlAvMediaListPlayer.h"
#include "QmlAvModule.h"
#include "QmlAvPlayer.h"
#include "gl_window_support.h"
#include "playback_test_support.h"
#include "player_test_main.h"
#include "signal_recorder.h"

namespace kovra::test {
namespace {

// The exact text each constructed player must log.
const char kMessage[] = "Couldn't create libvlc instance. Check vlc plugins dir.";

// One captured message with its context fields turned into strings, so the tests can check
// category, file, line and function as well as the text.
struct LoggedMessage {
    QtMsgType type;
    QString category;
    QString file;
    int line;
    QString function;
    QString text;
};

// A function-local static, so the handler and the tests share one store. init() clears it before
// each test.
QVector<LoggedMessage>& logged() {
    static QVector<LoggedMessage> messages;
    return messages;
}

QtMessageHandler previousHandler = nullptr;

// Installed in initTestCase. It records each message and then passes it to the handler that was
// there before, so output still appears.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    logged().append({type, QString::fromLatin1(context.category), QString::fromLatin1(context.file),
                     context.line, QString::fromLatin1(context.function), text});
    if (previousHandler) previousHandler(type, context, text);
}

// Keeps only the critical messages, the level at which the failure text is expected.
QVector<LoggedMessage> criticalMessages() {
    QVector<LoggedMessage> out;
    for (const LoggedMessage& m : logged()) {
        if (m.type == QtCriticalMsg) out.append(m);
    }
    return out;
}

// The preloaded library's count of libvlc_new calls; -1 when it is absent.
int libvlcNewAttempts() {
    using Attempts = int (*)();
    // RTLD_DEFAULT searches the objects already loaded, so the counter is found only when the
    // failing library was preloaded.
    auto attempts =
        reinterpret_cast<Attempts>(dlsym(RTLD_DEFAULT, "kovra_test_libvlc_new_attempts"));
    return attempts ? attempts() : -1;
}

std::unique_ptr<QmlAvPlayerProxy> makePlayer(bool mediaList) {
    std::unique_ptr<QmlAvPlayerProxy> player;
    if (mediaList)
        player = std::make_unique<QmlAvMediaListPlayer>();
    else
        player = std::make_unique<QmlAvPlayer>();
    return player;
}

}  // namespace

class NoLibvlcTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Every check here assumes the failing libvlc_new, so the whole test stops at once without
        // it.
        QVERIFY2(libvlcNewAttempts() >= 0, "the failing libvlc_new is not preloaded");
        registerQmlAvModule();
        configurePlayback();
        // The previous handler is kept so that recordMessage can chain to it and cleanupTestCase
        // can put it back.
        previousHandler = qInstallMessageHandler(recordMessage);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init() { logged().clear(); }

    void eachPlayerLogsTheFailureOnceAndTriesAgain_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::newRow("AvPlayer") << false;
        QTest::newRow("AvMediaListPlayer") << true;
    }

    void eachPlayerLogsTheFailureOnceAndTriesAgain() {
        QFETCH(bool, mediaList);
        const int attemptsBefore = libvlcNewAttempts();
        std::unique_ptr<QmlAvPlayerProxy> first = makePlayer(mediaList);
        std::unique_ptr<QmlAvPlayerProxy> second = makePlayer(mediaList);
        QCOMPARE(libvlcNewAttempts(), attemptsBefore + 2);

        const QVector<LoggedMessage> messages = criticalMessages();
        QCOMPARE(messages.size(), 2);
        for (const LoggedMessage& m : messages) {
            QCOMPARE(m.text, QString::fromLatin1(kMessage));
            QCOMPARE(m.category, QStringLiteral("default"));
            QVERIFY(m.file.isEmpty());
            QCOMPARE(m.line, 0);
            QVERIFY(m.function.isEmpty());
        }
        // Nothing more at classBegin or destruction.
        first->classBegin();
        first->componentComplete();
        first.reset();
        second.reset();
        // Still two messages: classBegin, componentComplete and destruction log nothing more.
        QCOMPARE(criticalMessages().size(), 2);
    }

    void closedPlayerReadsEmptyValuesPlaysNothingAndEmitsNothing_data() {
        QTest::addColumn<bool>("mediaList");
        QTest::newRow("AvPlayer") << false;
        QTest::newRow("AvMediaListPlayer") << true;
    }

    // Every setter and control is called with a real clip. Each getter must still read its empty
    // value and the playlist must refuse the add with -1. processEvents runs afterwards so that
    // any queued signal would show in the log.
    void closedPlayerReadsEmptyValuesPlaysNothingAndEmitsNothing() {
        QFETCH(bool, mediaList);
        std::unique_ptr<QmlAvPlayerProxy> player = makePlayer(mediaList);
        player->classBegin();
        player->componentComplete();
        SignalRecorder recorder;
        recorder.watch(player.get());
        recorder.watch(player->audio(), QStringLiteral("audio"));
        recorder.watch(player->playlist(), QStringLiteral("playlist"));

        player->setMrl(mediaUrl(QStringLiteral("clip_1s.mp4")));
        player->play(mediaUrl(QStringLiteral("clip_1s.mp4")));
        QCOMPARE(player->playlist()->itemCount(), 0u);
        QCOMPARE(player->playlist()->add(mediaUrl(QStringLiteral("clip_1s.mp4"))), -1);
        player->play();
        player->pause();
        player->togglePause();
        player->stop();
        player->mute();
        player->unMute();
        player->toggleMute();
        player->setVolume(150);
        player->setPosition(0.5);
        player->setTime(1000);

        // The version string is the one value that reads non-empty without an instance.
        QVERIFY(!player->vlcVersion().isEmpty());
        QCOMPARE(player->playing(), false);
        QCOMPARE(player->length(), 0.0);
        QCOMPARE(player->state(), QmlAvPlayerProxy::NothingSpecial);
        QCOMPARE(player->mrl(), QString());
        QCOMPARE(player->position(), 0.0);
        QCOMPARE(player->time(), 0.0);
        QCOMPARE(player->volume(), 0u);
        QCOMPARE(player->audio()->mute(), false);

        QCoreApplication::processEvents();
        QCOMPARE(recorder.log(), QStringList());
    }

    // Loads player_scene.qml with libVLC unable to start. The scene must still become Ready and
    // draw with OpenGL. Its player ignores an mrl and the view shows only the magenta background.
    void sceneLoadsAndRunsWithoutPicture() {
        QQuickView view;
        view.setColor(kMagenta);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(KOVRA_QML_DIR "/player_scene.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        // Loading the scene logged the failure exactly once.
        QCOMPARE(criticalMessages().size(), 1);
        view.resize(320, 180);
        GlRendererProbe probe(&view);
        QVERIFY(showAndCheckOpenGl(&view, &probe));

        QObject* player = view.rootObject()->property("player").value<QObject*>();
        // setProperty succeeds because mrl is a writable property, yet the value does not stick,
        // as the next two checks show.
        QVERIFY(player->setProperty("mrl", mediaUrl(QStringLiteral("clip_1s.mp4"))));
        QCOMPARE(player->property("state").toInt(), int(QmlAvPlayerProxy::NothingSpecial));
        QCOMPARE(player->property("mrl").toString(), QString());
        const QImage image = grab(&view);
        // Points near the top-left, the centre and the bottom-right of the 320x180 view must stay
        // magenta within 8, so no picture was drawn there.
        for (const QPoint& p : {QPoint(5, 5), QPoint(160, 90), QPoint(314, 174)})
            QVERIFY(colourNear(image.pixel(p), kMagenta, 8));
    }
};

}  // namespace kovra::test

KOVRA_PLAYER_WINDOW_TEST_MAIN(kovra::test::NoLibvlcTest)

#include "no_libvlc_test.moc"
