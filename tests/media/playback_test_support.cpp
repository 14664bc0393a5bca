#include "playback_test_support.h"

#include <vlc/vlc.h>

#include <QUrl>
#include <memory>

#include "QmlAvConfig.h"
#include "test_media.h"

namespace kovra::test {

void configurePlayback() {
    QmlAvConfig& config = QmlAvConfig::instance();
    config.setAdjustFilterEnabled(true);
    config.setMarqueeFilterEnabled(true);
    config.setLogoFilterEnabled(true);
    config.setVerboseLogging(false);
    useOutputsWithoutDevices();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs at exit. libVLC unloads its plugins with the last
    // instance and leaves some of their allocations behind, reported without
    // names; one use of the instance held for the whole process keeps them
    // loaded, so that only real leaks are reported.
    config.acquireInstance();
#endif
}

void useOutputsWithoutDevices() {
    QmlAvConfig& config = QmlAvConfig::instance();
    config.setVideoOutputModule(QByteArrayLiteral("dummy"));
    config.setAudioOutputModule(QByteArrayLiteral("alsa"));
}

void keepLibvlcPluginsLoaded() {
    static const std::unique_ptr<libvlc_instance_t, void (*)(libvlc_instance_t*)> held(
        libvlc_new(0, nullptr), &libvlc_release);
}

QString mediaUrl(const QString& name) {
    const QString path = QString::fromStdString(media_path(name.toStdString()));
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

}  // namespace kovra::test
