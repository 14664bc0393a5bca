// Helpers for the tests of the video output and the subtitle object: a
// player that plays generated media with its video into a real video output,
// and the folders that objects create in the process's temporary location.
// Waiting on conditions while the GUI thread's events run (waitFor,
// kTimeoutMs) comes from tests/common.
#ifndef KOVRA_TESTS_QMLAV_TEST_SUPPORT_H
#define KOVRA_TESTS_QMLAV_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <vlc/vlc.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtTest/QTest>
#include <memory>
#include <string>

#include "QmlAvConfig.h"
#include "QmlAvVideoSource.h"
#include "qt_wait.h"
#include "test_media.h"
#include "vlc_player.h"

namespace kovra::test {

// A playlist player on the shared libVLC instance whose video goes into a
// video output, installed as the QML engine would install it.
class TestPlayer {
public:
    TestPlayer() : m_instance(QmlAvConfig::instance().acquireInstance()) {
        if (m_instance) player->open(m_instance);
        source = std::make_unique<QmlAvVideoSource>(player, nullptr);
        source->classBegin();
    }
    ~TestPlayer() {
        // The output's close stops the media player and ends its video.
        source.reset();
        player->close();
        if (m_instance) QmlAvConfig::instance().releaseInstance(m_instance);
    }
    TestPlayer(const TestPlayer&) = delete;
    TestPlayer& operator=(const TestPlayer&) = delete;

    bool isOpen() const { return player->is_open(); }

    // Replaces the playlist by one generated clip and waits until it plays.
    bool play(const std::string& name) {
        player->clear();
        const std::string path = media_path(name);
        const int index = player->add_media(path.c_str(), 0, nullptr, 0, nullptr, true);
        if (index < 0 || !player->play_index(static_cast<unsigned>(index))) return false;
        return waitFor([&] { return state() == libvlc_Playing; });
    }
    libvlc_state_t state() const { return player->basic_player().get_state(); }

    std::shared_ptr<vlc::player> player = std::make_shared<vlc::player>();
    std::unique_ptr<QmlAvVideoSource> source;

private:
    libvlc_instance_t* m_instance;
};

// Folders that QTemporaryDir made with its default template in this
// process's temporary location, absolute paths.
inline QStringList createdTempFolders() {
    const QString prefix = QCoreApplication::applicationName() + QLatin1Char('-');
    QStringList out;
    const QFileInfoList entries =
        QDir(QDir::tempPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(prefix)) out << entry.absoluteFilePath();
    }
    return out;
}

inline QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace kovra::test

#endif  // KOVRA_TESTS_QMLAV_TEST_SUPPORT_H
