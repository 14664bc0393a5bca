// The steps of main, one function each, so that tests build the program's
// scene exactly as main does. main calls them in the order declared here.
#ifndef KOVRA_STARTUP_H
#define KOVRA_STARTUP_H

#include <QLocale>
#include <QString>

class QQuickView;
class QTranslator;
class SingleApplication;

namespace kovra::startup {

// Application name, organisation name, organisation domain (the product's web
// host, which the scene reads as Qt.application.domain) and version. Before
// the application object: the single-instance key is made from the names.
void setApplicationIdentity();

// The program's window icon, from the image bundle.
void setWindowIcon();

// The translation file that a system language asks for: "chinese_simple.qm"
// for Chinese of any script or country, otherwise a name that does not exist.
QString translationFileName(QLocale::Language language);

// Loads the translation for the system locale from ":/languages/pc/" and
// installs the translator whether or not it loaded (empty: English). Returns
// what the load returned.
bool installTranslation(QTranslator& translator);

// Registers the QmlAv module and sets the program's playback configuration.
void configurePlaybackModule();

// Context properties "SignalHandler" (creating the bridge, which installs the
// core's report handlers), "QuickView" and "WindowFit" (the player screen's
// window fit on this view), the type FileListing of the module "Kovra" 1.0,
// and the engine's network access with the thumbnails' disk cache. Before
// loadScene.
void publishContext(QQuickView& view);

// Loads "qrc:/qml/kovra.qml"; the window takes the root item's size.
void loadScene(QQuickView& view);

// The folders the core is started with: the per-user application-data
// folder, and Qt's per-user runtime folder (0700) for its temporary files,
// which must not lie in a folder that other users share.
QString dataFolder();
QString temporaryFolder();

// initKovra with the data folder first and the temporary folder second.
// After publishContext and loadScene: reports may come at once.
void startCore();

// From now on the scene follows the window's size; shows the window.
void showWindow(QQuickView& view);

// A later start shows, raises and activates the window, in the state it
// had: full screen stays full screen, maximised stays maximised.
void bringToFrontOnShowUp(SingleApplication& app, QQuickView& view);

}  // namespace kovra::startup

#endif  // KOVRA_STARTUP_H
