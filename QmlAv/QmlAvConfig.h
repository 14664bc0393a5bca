// The process-wide playback configuration: libVLC's start settings, the one
// libVLC instance that every player shares (created by the first player,
// released with the last), and which per-media options count as trusted.
// Every call comes from the GUI thread; the object takes no lock.
#ifndef KOVRA_QMLAVCONFIG_H
#define KOVRA_QMLAVCONFIG_H

#include <vlc/vlc.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QmlAvConfig : public QObject {
    Q_OBJECT

public:
    using InstanceCreator = libvlc_instance_t* (*)(int argc, const char* const* argv);

    // The one object of the program, built on first use.
    static QmlAvConfig& instance();

    // The program uses instance(); tests build their own objects, and may
    // give a creator in place of libvlc_new to exercise a failed start.
    explicit QmlAvConfig(InstanceCreator create = &libvlc_new);

    // The setters only store; they apply when the instance is next created.
    void setNetworkCaching(int milliseconds) { m_networkCaching = milliseconds; }
    void setAdjustFilterEnabled(bool enabled) { m_adjustFilterEnabled = enabled; }
    void setMarqueeFilterEnabled(bool enabled) { m_marqueeFilterEnabled = enabled; }
    void setLogoFilterEnabled(bool enabled) { m_logoFilterEnabled = enabled; }
    void setVerboseLogging(bool enabled) { m_verboseLogging = enabled; }
    void setHideVideoTitle(bool hide) { m_hideVideoTitle = hide; }
    void setHardwareDecoding(bool enabled) { m_hardwareDecoding = enabled; }
    // libVLC's output modules ("--vout", "--aout"); empty: libVLC picks one.
    // A player given a video output draws into it whatever this names; the
    // choice matters to players that play without one, and to the sound.
    void setVideoOutputModule(const QByteArray& module) { m_videoOutputModule = module; }
    void setAudioOutputModule(const QByteArray& module) { m_audioOutputModule = module; }
    // Never reachable from outside input: every option would then reach
    // libVLC as trusted.
    void setTrustAllOptions(bool trust) { m_trustAllOptions = trust; }
    bool trustAllOptions() const { return m_trustAllOptions; }

    // libVLC's start arguments from the current settings, Latin-1.
    QList<QByteArray> instanceArguments() const;

    // Creates the instance on first use and counts every call; null when
    // libVLC failed, and the next call then tries again.
    libvlc_instance_t* acquireInstance();
    // Counts a release of the held instance and releases it with the last.
    // A pointer that is not the held instance changes nothing.
    void releaseInstance(libvlc_instance_t* instance);

    bool isTrustedOption(const QString& option) const;

private:
    int m_networkCaching = -1;  // ms; negative: not passed
    bool m_adjustFilterEnabled = false;
    bool m_marqueeFilterEnabled = false;
    bool m_logoFilterEnabled = false;
    bool m_verboseLogging = false;
    bool m_hideVideoTitle = true;
    bool m_hardwareDecoding = false;
    QByteArray m_videoOutputModule;  // empty: not passed
    QByteArray m_audioOutputModule;  // empty: not passed
    bool m_trustAllOptions = false;
    int m_useCount = 0;                       // acquisitions not yet released
    libvlc_instance_t* m_instance = nullptr;  // owned while m_useCount > 0
    InstanceCreator m_create;
};

#endif  // KOVRA_QMLAVCONFIG_H
