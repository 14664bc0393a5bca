// The baseline of the start-up benchmark: a bare QQuickView showing an empty
// white 1100x600 root, shown the way the program shows its scene.
#include <QGuiApplication>
#include <QQuickView>
#include <QUrl>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(QStringLiteral(KOVRA_BARE_ROOT_QML)));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.show();
    return app.exec();
}
