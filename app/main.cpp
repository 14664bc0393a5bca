// The program's entry: the order of the steps matters (see Startup.h).
#include <QQuickView>
#include <QString>
#include <QTranslator>

#include "MTUpdater.h"
#include "SingleApplication.h"
#include "Startup.h"
#include "kovra_heap.h"
#include "settings.h"

int main(int argc, char** argv) {
    using namespace kovra::startup;

    kovra_fix_heap_thresholds();  // before any thread
    setApplicationIdentity();
    SingleApplication app(argc, argv);  // a later start ends here with status 0
    setWindowIcon();

    int result = 0;
    {
        QTranslator translator;
        installTranslation(translator);

        configurePlaybackModule();

        QQuickView view;
        publishContext(view);
        loadScene(view);
        startCore();
        showWindow(view);

        // The view owns the checker, and the checker its dialogs: all end with the view.
        auto* updater =
            new MTUpdater(QString::fromStdString(kovra::settings::updateManifestUrl()), &view);
        updater->checkForUpdate(false);  // automatic: a window only for a newer version

        bringToFrontOnShowUp(app, view);
        result = app.exec();
        // view is destroyed first (with the scene and the update checker), then
        // the translator; app last.
    }
    return result;
}
