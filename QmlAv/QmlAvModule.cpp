/*
 * Registers the QML module QmlAv 0.1. The meta-types that signals carry come first. Next come the
 * sub-object types, registered as uncreatable, each with an error text naming it. Last come the
 * three types that QML may create. registerQmlAvModule only forwards to registerQmlAvTypes, so
 * both do the same registrations and neither creates an object.
 */
#include "QmlAvModule.h"

#include <QQmlEngine>
#include <QString>

#include "QmlAvAudio.h"
#include "QmlAvDeinterlace.h"
#include "QmlAvInput.h"
#include "QmlAvLogo.h"
#include "QmlAvMarquee.h"
#include "QmlAvMedia.h"
#include "QmlAvMediaListPlayer.h"
#include "QmlAvPlayer.h"
#include "QmlAvPlayerProxy.h"
#include "QmlAvPlaylist.h"
#include "QmlAvSubtitle.h"
#include "QmlAvVideo.h"
#include "QmlAvVideoSource.h"
#include "QmlAvVideoSurface.h"

namespace {

constexpr const char* kUri = "QmlAv";
constexpr int kMajor = 0;
constexpr int kMinor = 1;

// Reached only through a player's properties; QML may not create them.
template <typename T>
void registerUncreatable(const char* qmlName) {
    // The refusal text is built from the QML name, e.g. "AvAudio cannot be instantiated directly".
    qmlRegisterUncreatableType<T>(
        kUri, kMajor, kMinor, qmlName,
        QString::fromLatin1(qmlName) + QStringLiteral(" cannot be instantiated directly"));
}

// So that signals carry these values through queued connections and spies.
void registerMetaTypes() {
    qRegisterMetaType<QmlAvVideoSurface::FillMode>("QmlAvVideoSurface::FillMode");
    qRegisterMetaType<QmlAvPlayerProxy::State>("QmlAvPlayerProxy::State");
}

}  // namespace

void registerQmlAvModule() { registerQmlAvTypes(); }

void registerQmlAvTypes() {
    registerMetaTypes();
    // Registered under its C++ class name, unlike the other sub-objects, which take Av names.
    registerUncreatable<QmlAvVideoSource>("QmlAvVideoSource");
    registerUncreatable<QmlAvInput>("AvInput");
    registerUncreatable<QmlAvVideo>("AvVideo");
    registerUncreatable<QmlAvAudio>("AvAudio");
    registerUncreatable<QmlAvSubtitle>("AvSubtitle");
    registerUncreatable<QmlAvPlaylist>("AvPlaylist");
    registerUncreatable<QmlAvMarquee>("AvMarquee");
    registerUncreatable<QmlAvLogo>("AvLogo");
    registerUncreatable<QmlAvDeinterlace>("AvDeinterlace");
    // QML sees this class as AvMediaDesc, not under its C++ name.
    registerUncreatable<QmlAvMedia>("AvMediaDesc");
    // Only these three types can be created from QML; each player builds its own sub-objects.
    qmlRegisterType<QmlAvVideoSurface>(kUri, kMajor, kMinor, "AvVideoSurface");
    qmlRegisterType<QmlAvPlayer>(kUri, kMajor, kMinor, "AvPlayer");
    qmlRegisterType<QmlAvMediaListPlayer>(kUri, kMajor, kMinor, "AvMediaListPlayer");
}
