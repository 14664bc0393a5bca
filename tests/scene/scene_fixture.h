// The program's real scene for tests: "qrc:/qml/kovra.qml" from the resource
// bundles in a QQuickView, with the real bridge published as main does and
// the real core started once per process on temporary folders (the test main
// points XDG_DATA_HOME, XDG_RUNTIME_DIR, TMPDIR and KOVRA_DISCOVERY_PORT at
// the process's own). Reports are fed through the core's callback functions;
// servers are TestMediaServers on 127.0.0.1. Input is real: mouse events
// through the window system interface, delivered as the user's would be.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "qt_wait.h"  // waitFor

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace kovra::test {

// Console lines of the QML engine (console.log and warnings) since the last clear.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    QStringList lines() const;
    bool contains(const QString& text) const;
    void clear();
};

// A listing entry as a media server sends it.
struct Entry {
    std::string name;
    std::string filePath;
    bool isDir = false;
    std::string fileId;
};
std::string listingJson(const std::vector<Entry>& entries);

// A server record as the core reports it.
std::string serverJson(const std::string& id, const std::string& displayName,
                       const std::string& systemType, const std::string& ip, int port);

class Scene {
public:
    // url: the root file; the program's own by default.
    explicit Scene(const QUrl& url = QUrl(QStringLiteral("qrc:/qml/kovra.qml")));
    ~Scene();

    QQuickView& view() { return *view_; }
    QQuickItem* root() const;

    // By objectName, anywhere in the scene (also in its dialog windows).
    QObject* object(const QString& name) const;
    QQuickItem* item(const QString& name) const;
    // The first item named `name` under `parent`; null when there is none
    // (or no parent), for the caller to fail on.
    QQuickItem* item(QObject* parent, const QString& name) const;
    QQuickWindow* dialog(const QString& name) const;
    // Items of `parent` (recursively) whose objectName is `name`.
    std::vector<QQuickItem*> items(QObject* parent, const QString& name) const;

    int repeaterCount(const QString& repeaterName) const;
    QQuickItem* repeaterItem(const QString& repeaterName, int index) const;

    // The page on top of the left pane's stack, and the stack's depth.
    QQuickItem* topPage() const;
    int stackDepth() const;
    // Items under `parent` whose "text" or "title" property equals `text`.
    QQuickItem* findByText(QQuickItem* parent, const QString& text) const;

    // Real pointer input at the centre of `item`, or at its point `local`.
    // The pointer goes there only once the item shows and stands still (no
    // page sliding in the left pane, no list moving, the same place in two
    // frames): a press during a transition lands beside a moving target.
    // The press goes where the item is after the move has run its events.
    // A failure names the item, or says there was none.
    [[nodiscard]] ::testing::AssertionResult click(QQuickItem* item);
    [[nodiscard]] ::testing::AssertionResult click(QQuickItem* item, QPointF local);
    [[nodiscard]] ::testing::AssertionResult hover(QQuickItem* item);
    void moveTo(QQuickWindow* window, QPointF scenePoint);
    // Turns the mouse wheel at `scenePoint` by `notches` (positive: down).
    void wheel(QPointF scenePoint, int notches);

    // Types into a text field as the user does: a click into it, select all
    // and delete, then one key press per character
    // (Latin-1 text). Waits until the click has put the focus into the field
    // and hands the keys to the item that holds it: the window's own focus
    // comes and goes with the window system's focus events, which arrive
    // late under load (and there is no window manager), and keys given to a
    // window without it go nowhere. True when the field then shows what was
    // typed.
    bool typeInto(QQuickItem* field, const QString& text);

    QImage grab();

    // Calls a QML function of `target` with up to five arguments.
    QVariant call(QObject* target, const char* function, const QVariantList& args = {});

    // Runs JavaScript in the root file's context, where the scene's ids resolve.
    QVariant evaluate(const QString& script);

    // Reports as the core makes them (through the registry, like the core).
    static void reportServers(const std::string& servers, const std::string& manual);

private:
    // Moves the pointer onto `item`'s point `local` once it stands still.
    ::testing::AssertionResult pointAt(QQuickItem* item, QPointF local, QPoint& scenePoint);

    std::unique_ptr<QQuickView> view_;
};

// Starts the core once per process (after the first scene is loaded, as main does).
void ensureCoreStarted();

}  // namespace kovra::test
