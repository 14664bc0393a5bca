/*
 * Test fixture for the real QML scene. ConsoleCapture installs a message handler that adds every
 * Qt log line to a mutex-guarded list, and removes it again on destruction. Free helpers build
 * JSON text for server listings and server records. Scene owns a QQuickView: it loads the given
 * root, starts the core once, then shows the window and waits for it. Lookups walk both QObject
 * children and visual child items. Pointer helpers all go through pointAt, which checks frame
 * after frame until the target stands still and shows before the pointer moves onto it; click,
 * hover and typeInto build on that.
 */
#include "scene_fixture.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSValue>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWheelEvent>
#include <nlohmann/json.hpp>

#include "Startup.h"
#include "kovra_core.h"

namespace kovra::test {
namespace {

// Shared by the handler and ConsoleCapture, so one list serves every capture; the mutex guards it
// because Qt may call the handler from any thread that logs.
QMutex consoleMutex;
QStringList consoleLines;
// The handler that was active before captureMessage was installed, kept so messages are still
// passed on and can be restored.
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        QMutexLocker lock(&consoleMutex);
        consoleLines.append(message);
    }
    // Chaining keeps the normal console output while lines are being collected.
    if (previousHandler) previousHandler(type, context, message);
}

// Appends every QQuickItem named `name` below `parent`, found through QObject children and through
// visual child items. The same item can be reached both ways, so the list may hold duplicates
// until items() removes them.
void collect(QObject* parent, const QString& name, std::vector<QQuickItem*>& out) {
    for (QObject* child : parent->children()) {
        if (child->objectName() == name) {
            if (auto* item = qobject_cast<QQuickItem*>(child)) out.push_back(item);
        }
        collect(child, name, out);
    }
    if (auto* item = qobject_cast<QQuickItem*>(parent)) {
        // Visual children that are not QObject children (delegates, pushed pages).
        for (QQuickItem* child : item->childItems()) {
            // A visual child that is also a QObject child was already visited by the loop above.
            if (child->parent() == parent) continue;
            if (child->objectName() == name) out.push_back(child);
            collect(child, name, out);
        }
    }
}

// Depth-first over visual children only; `parent` itself is never tested. Returns the first child
// whose "text" or "title" reads as `text`, or null.
QQuickItem* findText(QQuickItem* parent, const QString& text) {
    for (QQuickItem* child : parent->childItems()) {
        for (const char* property : {"text", "title"}) {
            const QVariant value = child->property(property);
            if (value.isValid() && value.toString() == text) return child;
        }
        if (QQuickItem* found = findText(child, text)) return found;
    }
    return nullptr;
}

}  // namespace

ConsoleCapture::ConsoleCapture() {
    // Cleared before installing, so lines() holds only messages logged after this capture began.
    clear();
    previousHandler = qInstallMessageHandler(captureMessage);
}

ConsoleCapture::~ConsoleCapture() { qInstallMessageHandler(previousHandler); }

QStringList ConsoleCapture::lines() const {
    QMutexLocker lock(&consoleMutex);
    return consoleLines;
}

bool ConsoleCapture::contains(const QString& text) const { return lines().contains(text); }

void ConsoleCapture::clear() {
    QMutexLocker lock(&consoleMutex);
    consoleLines.clear();
}

std::string listingJson(const std::vector<Entry>& entries) {
    nlohmann::json array = nlohmann::json::array();
    for (const Entry& entry : entries) {
        // An empty fileId falls back to the path, so {name "a", filePath "/a"} gets fileId "/a".
        // Size and modification time are the same fixed values for every entry.
        array.push_back({{"fileId", entry.fileId.empty() ? entry.filePath : entry.fileId},
                         {"filePath", entry.filePath},
                         {"fileSize", "1024"},
                         {"isDir", entry.isDir},
                         {"modTime", "2024-01-01T00:00:00Z"},
                         {"name", entry.name},
                         {"isFileBroken", false}});
    }
    return array.dump();
}

std::string serverJson(const std::string& id, const std::string& displayName,
                       const std::string& systemType, const std::string& ip, int port) {
    // "Life" is always 3, whatever the caller passes.
    return nlohmann::json{{"id", id},
                          {"displayName", displayName},
                          {"systemType", systemType},
                          {"ip", ip},
                          {"port", port},
                          {"Life", 3}}
        .dump();
}

Scene::Scene(const QUrl& url) : view_(std::make_unique<QQuickView>()) {
    startup::publishContext(*view_);
    // Only the program's own root goes through startup::loadScene; any other URL is set as the
    // source directly.
    if (url == QUrl(QStringLiteral("qrc:/qml/kovra.qml"))) {
        startup::loadScene(*view_);
    } else {
        view_->setSource(url);
    }
    // Runs after the scene is loaded; in later scenes this returns at once.
    ensureCoreStarted();
    // Pointer input comes from the test only: the display is shared, and
    // other windows mapped under its pointer would send this one crossings
    // and moves that take the hover off the item the test points at.
    view_->setFlag(Qt::WindowTransparentForInput);
    startup::showWindow(*view_);
    view_->setPosition(0, 0);
    // Waits up to 60 s; a window that never shows only logs a warning, and later steps will then
    // fail on their own.
    if (!QTest::qWaitForWindowExposed(view_.get(), 60000))
        qWarning("the scene window was not exposed");
}

Scene::~Scene() = default;

QQuickItem* Scene::root() const { return view_->rootObject(); }

QObject* Scene::object(const QString& name) const {
    // findChild sees only QObject descendants; delegates and pushed pages that are visual children
    // alone are found by the slower walk.
    if (QObject* found = root()->findChild<QObject*>(name)) return found;
    std::vector<QQuickItem*> found = items(root(), name);
    return found.empty() ? nullptr : found.front();
}

QQuickItem* Scene::item(const QString& name) const {
    return qobject_cast<QQuickItem*>(object(name));
}

QQuickItem* Scene::item(QObject* parent, const QString& name) const {
    if (!parent) return nullptr;
    const std::vector<QQuickItem*> found = items(parent, name);
    return found.empty() ? nullptr : found.front();
}

QQuickWindow* Scene::dialog(const QString& name) const {
    return root()->findChild<QQuickWindow*>(name);
}

std::vector<QQuickItem*> Scene::items(QObject* parent, const QString& name) const {
    std::vector<QQuickItem*> out;
    collect(parent, name, out);
    // Sorting by pointer and then std::unique removes the duplicates left by collect. The result
    // is in address order, so front() in the lookups is the match with the lowest address, not the
    // first one in the tree.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int Scene::repeaterCount(const QString& repeaterName) const {
    QObject* repeater = object(repeaterName);
    // -1 distinguishes a missing repeater from one that has no items.
    return repeater ? repeater->property("count").toInt() : -1;
}

QQuickItem* Scene::repeaterItem(const QString& repeaterName, int index) const {
    QObject* repeater = object(repeaterName);
    QQuickItem* result = nullptr;
    if (repeater) {
        // itemAt is called through the meta-object system; result stays null when there is no
        // repeater or the call fails.
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, result),
                                  Q_ARG(int, index));
    }
    return result;
}

QQuickItem* Scene::topPage() const {
    QObject* stack = object(QStringLiteral("menuStackView"));
    // Null both when "menuStackView" is missing and when it has no current item.
    return stack ? qvariant_cast<QQuickItem*>(stack->property("currentItem")) : nullptr;
}

int Scene::stackDepth() const {
    QObject* stack = object(QStringLiteral("menuStackView"));
    return stack ? stack->property("depth").toInt() : -1;
}

QQuickItem* Scene::findByText(QQuickItem* parent, const QString& text) const {
    return findText(parent, text);
}

namespace {

// Positioners and layouts place their items when the next frame is prepared:
// a frame after the change, before pointing at an item.
void waitForFrame(QQuickWindow* window) {
    // The spy is attached before update() is requested, so the swap it waits for cannot go by
    // unseen. It waits at most 60 s and returns either way.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    swapped.wait(60000);
}

// A page of a stack sliding in or out, or a list being flicked, above `item`.
bool inTransition(const QQuickItem* item) {
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        // Checks the item itself and every ancestor: "busy" is set during stack transitions and
        // "moving" while a list flicks. An item without these properties reads as false.
        if (up->property("busy").toBool() || up->property("moving").toBool()) return true;
    }
    return false;
}

std::string describe(const QQuickItem* item) {
    return QString("%1 \"%2\"")
        .arg(item->metaObject()->className(), item->objectName())
        .toStdString();
}

}  // namespace

::testing::AssertionResult Scene::pointAt(QQuickItem* target, QPointF local, QPoint& scenePoint) {
    if (!target) return ::testing::AssertionFailure() << "no item to point at";
    const std::string name = describe(target);
    QPointer<QQuickItem> item(target);
    std::string state = "gone";
    // Where it was before the frame, and where the frame put it.
    QPoint last = target->mapToScene(local).toPoint();
    const bool still = waitFor([&] {
        if (!item || !item->window()) return false;
        waitForFrame(item->window());
        // The frame runs events that may delete the item; the QPointer turns that into a retry
        // rather than a dangling access.
        if (!item) return false;
        const QPoint now = item->mapToScene(local).toPoint();
        const bool moving = inTransition(item) || now != last;
        last = now;
        if (moving) {
            state = "moving";
            return false;
        }
        // The move runs events: a transition may start meanwhile, and an item
        // shown on hover shows only now.
        QTest::mouseMove(item->window(), now);
        // The mouse move also runs events, so the item is checked again for the same reason.
        if (!item) return false;
        if (inTransition(item) || item->mapToScene(local).toPoint() != now) {
            state = "moved away from the pointer";
            return false;
        }
        if (!item->isVisible()) {
            state = "not visible";
            return false;
        }
        // Written only on success, so callers press only at a checked point.
        scenePoint = now;
        return true;
    });
    // state holds the reason from the last attempt before waitFor gave up.
    if (!still) return ::testing::AssertionFailure() << name << " never stood still: " << state;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Scene::click(QQuickItem* target, QPointF local) {
    QPoint point;
    ::testing::AssertionResult pointed = pointAt(target, local, point);
    // Presses at the point where the item settled after the move, not where it was asked to be.
    if (pointed) QTest::mouseClick(target->window(), Qt::LeftButton, Qt::NoModifier, point);
    return pointed;
}

::testing::AssertionResult Scene::click(QQuickItem* target) {
    if (!target) return ::testing::AssertionFailure() << "no item to click";
    // The centre in the item's own coordinates, for example (50,15) for a 100 by 30 item.
    return click(target, QPointF(target->width() / 2, target->height() / 2));
}

void Scene::wheel(QPointF scenePoint, int notches) {
    // One notch is a vertical angle delta of 120, negated so that positive notches scroll down: 2
    // notches send -240. The event goes straight to the view, not through the window system.
    QWheelEvent event(scenePoint, scenePoint, QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view_.get(), &event);
}

::testing::AssertionResult Scene::hover(QQuickItem* target) {
    if (!target) return ::testing::AssertionFailure() << "no item to point at";
    QPoint point;
    // Moves the pointer without pressing, so hover handlers react just as they would before a
    // click.
    return pointAt(target, QPointF(target->width() / 2, target->height() / 2), point);
}

void Scene::moveTo(QQuickWindow* window, QPointF scenePoint) {
    QTest::mouseMove(window, scenePoint.toPoint());
}

namespace {

// The item that takes the keys of `field` once it has the focus: a text
// field is a focus scope around its text input.
QQuickItem* focusedInput(QQuickItem* field) {
    QQuickItem* input = field;
    while (input->isFocusScope() && input->scopedFocusItem()) input = input->scopedFocusItem();
    return input;
}

void pressKey(QQuickItem* input, int key, Qt::KeyboardModifiers modifiers,
              const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(input, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(input, &release);
}

}  // namespace

bool Scene::typeInto(QQuickItem* field, const QString& text) {
    if (!field || !click(field)) return false;
    // Both the field and its inner input must have active focus before keys are sent; otherwise
    // they would go nowhere.
    if (!waitFor([&] { return field->hasFocus() && focusedInput(field)->hasFocus(); })) {
        return false;
    }
    QQuickItem* input = focusedInput(field);
    // Ctrl+A and Delete clear any earlier text, so the field ends up holding only `text`.
    pressKey(input, Qt::Key_A, Qt::ControlModifier);
    pressKey(input, Qt::Key_Delete, Qt::NoModifier);
    for (QChar c : text) {
        // The key code of a letter is its upper case, as the keyboard sends it.
        pressKey(input, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
    // Reads the field's own "text" property, so a field that changes input on the way, such as one
    // with a validator, reports false.
    return field->property("text").toString() == text;
}

QImage Scene::grab() { return view_->grabWindow(); }

QVariant Scene::call(QObject* target, const char* function, const QVariantList& args) {
    QVariant result;
    QVariant a[5];
    // At most five arguments are copied; any beyond the fifth are dropped, and the default case
    // passes only the first five.
    for (int i = 0; i < args.size() && i < 5; ++i) a[i] = args[i];
    bool ok = false;
    switch (args.size()) {
        case 0:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result));
            break;
        case 1:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result),
                                           Q_ARG(QVariant, a[0]));
            break;
        case 2:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result),
                                           Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]));
            break;
        case 3:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result),
                                           Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]),
                                           Q_ARG(QVariant, a[2]));
            break;
        case 4:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result),
                                           Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]),
                                           Q_ARG(QVariant, a[2]), Q_ARG(QVariant, a[3]));
            break;
        default:
            ok = QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result),
                                           Q_ARG(QVariant, a[0]), Q_ARG(QVariant, a[1]),
                                           Q_ARG(QVariant, a[2]), Q_ARG(QVariant, a[3]),
                                           Q_ARG(QVariant, a[4]));
            break;
    }
    if (!ok) qWarning("no QML function %s", function);
    // Values returned by QML functions as JavaScript values are turned into plain QVariants the
    // tests can compare.
    if (result.userType() == qMetaTypeId<QJSValue>()) return result.value<QJSValue>().toVariant();
    return result;
}

QVariant Scene::evaluate(const QString& script) {
    // Evaluated in the root's context with the root as scope, so ids and root properties resolve.
    // An error is only logged, and the result is returned as evaluated.
    QQmlExpression expression(qmlContext(root()), root(), script);
    const QVariant result = expression.evaluate();
    if (expression.hasError()) qWarning() << expression.error().toString();
    return result;
}

void Scene::reportServers(const std::string& servers, const std::string& manual) {
    // Passes the JSON as C strings to the same callback the core uses to report servers.
    SignalHandler_RefreshServerList(servers.c_str(), manual.c_str());
}

void ensureCoreStarted() {
    // The flag makes the core start only on the first call in the process; every later scene skips
    // it.
    static bool started = false;
    if (started) return;
    started = true;
    startup::startCore();
}

}  // namespace kovra::test
