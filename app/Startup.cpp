/*
 * Startup steps of the program, each a free function the caller runs in turn: naming the
 * application, loading the system language's translation, setting up the playback module,
 * publishing the bridge objects to the QML scene and loading it, starting the core with its data
 * and runtime folders, and showing the window and raising it when a later start connects.
 */
#include "Startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>
#include <QTranslator>
#include <QUrl>

#include "FileListing.h"
#include "QmlAvConfig.h"
#include "QmlAvModule.h"
#include "SignalHandler.h"
#include "SingleApplication.h"
#include "ThumbnailNetworkAccess.h"
#include "WindowFit.h"
#include "kovra_core.h"
#include "settings.h"

namespace kovra::startup {

// Must run before SingleApplication is constructed: its instanceKey() reads the organisation and
// application names set here.
void setApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("Kovra Media Player"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kovra"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(KOVRA_PRODUCT_WEB_HOST));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.4"));
}

void setWindowIcon() { QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/kovra-256.png"))); }

// Chinese gives "chinese_simple.qm"; any other language only its lower-case name, such as
// "english", which QTranslator::load finds as "english.qm" through its default suffix.
QString translationFileName(QLocale::Language language) {
    QString name = QLocale::languageToString(language).toLower();
    if (name == QLatin1String("chinese")) name += QLatin1String("_simple.qm");
    return name;
}

// The translator is installed even when loading failed, and then translates nothing; the caller
// keeps it alive while it is installed.
bool installTranslation(QTranslator& translator) {
    const bool loaded = translator.load(QStringLiteral(":/languages/pc/") +
                                        translationFileName(QLocale::system().language()));
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

void configurePlaybackModule() {
    registerQmlAvModule();
    QmlAvConfig& config = QmlAvConfig::instance();
    config.setAdjustFilterEnabled(true);
    config.setMarqueeFilterEnabled(true);
    config.setLogoFilterEnabled(true);
    config.setVerboseLogging(false);
}

// The context properties are set here, so loadScene must come after this for the scene to find
// them.
void publishContext(QQuickView& view) {
    // Types are registered once for the process, not per view.
    static const bool typesRegistered =
        qmlRegisterType<FileListing>("Kovra", 1, 0, "FileListing") >= 0;
    Q_UNUSED(typesRegistered);
    QQmlContext* context = view.rootContext();
    context->setContextProperty(QStringLiteral("SignalHandler"), SignalHandler::instance());
    context->setContextProperty(QStringLiteral("QuickView"), &view);
    context->setContextProperty(QStringLiteral("WindowFit"), new WindowFit(view));
    // One factory for the process; the engine asks it for each loader thread.
    static ThumbnailNetworkAccessFactory networkAccess(
        temporaryFolder() + QStringLiteral("/tmp/thumbnail"),
        static_cast<qint64>(kovra::settings::thumbnailCacheBytes()));
    view.engine()->setNetworkAccessManagerFactory(&networkAccess);
}

void loadScene(QQuickView& view) { view.setSource(QUrl(QStringLiteral("qrc:/qml/kovra.qml"))); }

QString dataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString temporaryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The byte arrays hold the UTF-8 text that constData() points into, so they must outlive the call.
void startCore() {
    const QByteArray temp = temporaryFolder().toUtf8();
    const QByteArray data = dataFolder().toUtf8();
    initKovra(data.constData(), temp.constData());
}

void showWindow(QQuickView& view) {
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.show();
}

// The view is captured by reference and must outlive the application object; showUp comes on the
// GUI thread, so the direct connection runs the lambda there.
void bringToFrontOnShowUp(SingleApplication& app, QQuickView& view) {
    QObject::connect(
        &app, &SingleApplication::showUp, &app,
        [&view] {
            // Not show(): it makes the window normal. A full-screen or
            // maximised window keeps its state, and a minimised one comes
            // back in the state it had before.
            if (view.windowStates() & Qt::WindowMinimized)
                view.setWindowStates(view.windowStates() & ~Qt::WindowMinimized);
            view.setVisible(true);
            view.raise();
            view.requestActivate();
        },
        Qt::DirectConnection);
}

}  // namespace kovra::startup
