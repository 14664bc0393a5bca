#include "QmlAvConfig.h"

#include <vector>

#include "vlc_log.h"

namespace {

struct TrustedOption {
    const char* name;
    const char* value;  // null: any value
};

// Options that a media may carry as trusted; everything else goes to libVLC
// untrusted, so that libVLC drops what it deems unsafe.
const TrustedOption kTrustedOptions[] = {
    {":rtsp-http-port", nullptr},
    {":avformat-format", "mxg"},
    {":demux", "h264"},
    {":h264-fps", nullptr},
};

}  // namespace

QmlAvConfig& QmlAvConfig::instance() {
    static QmlAvConfig config;
    return config;
}

QmlAvConfig::QmlAvConfig(InstanceCreator create) : QObject(nullptr), m_create(create) {}

QList<QByteArray> QmlAvConfig::instanceArguments() const {
    QList<QByteArray> arguments;
    if (m_networkCaching >= 0) {
        arguments << QByteArrayLiteral("--network-caching") << QByteArray::number(m_networkCaching);
    }
    if (m_adjustFilterEnabled) arguments << QByteArrayLiteral("--video-filter=adjust");
    QByteArray subSources;
    if (m_marqueeFilterEnabled) subSources += "marq";
    if (m_logoFilterEnabled) {
        if (!subSources.isEmpty()) subSources += ":";
        subSources += "logo";
    }
    // libVLC 3 runs the marquee and the logo as sub-sources, not sub-filters.
    if (!subSources.isEmpty()) arguments << QByteArrayLiteral("--sub-source=") + subSources;
    if (m_verboseLogging) arguments << QByteArrayLiteral("-vvv");
    if (m_hideVideoTitle) arguments << QByteArrayLiteral("--no-video-title-show");
    if (m_hardwareDecoding) {
        arguments << QByteArrayLiteral("--ffmpeg-hw") << QByteArrayLiteral("--avcodec-hw=any");
    }
    if (!m_videoOutputModule.isEmpty())
        arguments << QByteArrayLiteral("--vout=") + m_videoOutputModule;
    if (!m_audioOutputModule.isEmpty())
        arguments << QByteArrayLiteral("--aout=") + m_audioOutputModule;
    return arguments;
}

libvlc_instance_t* QmlAvConfig::acquireInstance() {
    if (m_instance) {
        ++m_useCount;
        return m_instance;
    }
    const QList<QByteArray> arguments = instanceArguments();
    std::vector<const char*> argv;
    argv.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QByteArray& argument : arguments) argv.push_back(argument.constData());
    m_instance = m_create(static_cast<int>(argv.size()), argv.data());
    // libVLC's lines quote playback addresses, which carry the access token.
    vlc::install_redacting_log(m_instance, m_verboseLogging);
    // Counted also when it failed; the next acquisition finds no instance
    // and tries again.
    m_useCount = 1;
    return m_instance;
}

void QmlAvConfig::releaseInstance(libvlc_instance_t* instance) {
    if (m_useCount == 0 || !instance || instance != m_instance) return;
    if (--m_useCount == 0) {
        libvlc_release(m_instance);
        m_instance = nullptr;
    }
}

bool QmlAvConfig::isTrustedOption(const QString& option) const {
    if (m_trustAllOptions) return true;
    const QStringList parts = option.split(QLatin1Char('='), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2) return false;
    const QString name = parts[0].trimmed();
    const QString value = parts[1].trimmed();
    for (const TrustedOption& row : kTrustedOptions) {
        if (name != QLatin1String(row.name)) continue;
        if (!row.value || value == QLatin1String(row.value)) return true;
    }
    return false;
}
