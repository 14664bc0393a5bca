#include "screen_harness.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>

#include "QmlAvPlayerProxy.h"
#include "Startup.h"
#include "playback_test_support.h"

namespace kovra::test {

ToastCounter::ToastCounter(QObject* toast) : m_toast(toast) {
    // MyToast's one Label carries the message.
    for (QObject* child : toast->findChildren<QObject*>()) {
        const QMetaObject* meta = child->metaObject();
        const int index = meta->indexOfProperty("text");
        if (index < 0 || !meta->property(index).hasNotifySignal()) continue;
        m_label = child;
        const QMetaMethod slot =
            metaObject()->method(metaObject()->indexOfSlot("labelTextChanged()"));
        connect(child, meta->property(index).notifySignal(), this, slot);
        break;
    }
}

void ToastCounter::labelTextChanged() {
    const QString text = m_label->property("text").toString();
    if (text.isEmpty()) return;
    ++m_count;
    m_lastText = text;
    m_label->setProperty("text", QString());
}

bool ToastCounter::showing() const { return m_toast && m_toast->property("isShow").toBool(); }

void ToastCounter::reset() {
    m_count = 0;
    m_lastText.clear();
}

ScreenHarness::ScreenHarness() : m_reported(m_view.geometry()) {
    // A shown window's geometry signals come only from the window system's
    // answers.
    QObject::connect(&m_view, &QWindow::xChanged, [this](int x) { m_reported.moveLeft(x); });
    QObject::connect(&m_view, &QWindow::yChanged, [this](int y) { m_reported.moveTop(y); });
    QObject::connect(&m_view, &QWindow::widthChanged, [this](int w) { m_reported.setWidth(w); });
    QObject::connect(&m_view, &QWindow::heightChanged, [this](int h) { m_reported.setHeight(h); });
    startup::publishContext(m_view);
    startup::loadScene(m_view);
    if (m_view.status() != QQuickView::Ready || !m_view.rootObject()) return;
    QQmlContext* context = qmlContext(m_view.rootObject());
    m_screen = qobject_cast<QQuickItem*>(context->contextProperty("videoPlayer").value<QObject*>());
    if (!m_screen) return;
    m_player = qvariant_cast<QmlAvPlayerProxy*>(m_screen->property("vlcPlayer"));
    if (QObject* toast = context->contextProperty("toast").value<QObject*>())
        m_toast = std::make_unique<ToastCounter>(toast);
}

ScreenHarness::~ScreenHarness() {
    if (m_player) m_player->stop();
}

bool ScreenHarness::show() {
    if (!m_screen || !m_player || !m_toast || !m_toast->found()) {
        qWarning("scene incomplete: screen %d, player %d, toast %d", m_screen != nullptr,
                 m_player != nullptr, m_toast && m_toast->found());
        return false;
    }
    // As main: the window took the root's size at load; now the root follows it.
    m_view.setResizeMode(QQuickView::SizeRootObjectToView);
    m_view.setPosition(0, 0);
    m_view.show();
    if (!QTest::qWaitForWindowExposed(&m_view, kTimeoutMs)) return false;
    if (waitFor([&] { return m_view.width() == 1100 && m_view.height() == 600; })) return true;
    qWarning("window is %dx%d", m_view.width(), m_view.height());
    return false;
}

QObject* ScreenHarness::partOf(QObject* scope, const char* id) {
    // The ids of a QML file live in the context whose context object is the
    // file's root; the objects declared in the file were made in it.
    const QString name = QString::fromLatin1(id);
    for (QObject* object : scope->findChildren<QObject*>()) {
        QQmlContext* context = qmlContext(object);
        if (!context || context->contextObject() != scope) continue;
        if (QObject* found = context->contextProperty(name).value<QObject*>()) return found;
    }
    return nullptr;
}

QObject* ScreenHarness::part(const char* id) const { return partOf(m_screen, id); }

QQuickItem* ScreenHarness::item(const char* id) const {
    return qobject_cast<QQuickItem*>(part(id));
}

QVariant ScreenHarness::call(QObject* object, const char* function, const QVariant& a,
                             const QVariant& b, const QVariant& c) {
    QVariant result;
    if (!object) return result;
    bool ok = false;
    if (!c.isValid() && !b.isValid() && !a.isValid()) {
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
    } else if (!c.isValid() && !b.isValid()) {
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a));
    } else if (!c.isValid()) {
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a), Q_ARG(QVariant, b));
    } else {
        ok = QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result),
                                       Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
    }
    if (!ok) qWarning("no QML function %s", function);
    return result;
}

QPoint ScreenHarness::windowPoint(QQuickItem* item) const {
    return windowPoint(item, QPointF(item->width() / 2, item->height() / 2));
}

QPoint ScreenHarness::windowPoint(QQuickItem* item, const QPointF& offset) const {
    return item->mapToScene(offset).toPoint();
}

void ScreenHarness::moveMouse(const QPoint& at) { QTest::mouseMove(&m_view, at); }

void ScreenHarness::click(const QPoint& at) {
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, at);
}

namespace {

QString toolOutput(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(kTimeoutMs);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The window's size as the X server has it now, asked anew.
QSize serverSize(WId window) {
    const QString info = toolOutput(QStringLiteral("xwininfo"), {"-id", QString::number(window)});
    static const QRegularExpression width(QStringLiteral("Width: (\\d+)"));
    static const QRegularExpression height(QStringLiteral("Height: (\\d+)"));
    return QSize(width.match(info).captured(1).toInt(), height.match(info).captured(1).toInt());
}

// Whether the window manager still has the window full screen or maximised:
// it writes _NET_WM_STATE once it has applied a change of state, and gives
// the window its new geometry in the same step.
bool heldInAState(WId window) {
    const QString state =
        toolOutput(QStringLiteral("xprop"), {"-id", QString::number(window), "_NET_WM_STATE"});
    return state.contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")) ||
           state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED"));
}

}  // namespace

bool ScreenHarness::resetScreen() {
    if (m_screen->isVisible()) callScreen("stopPlayingMedia");
    m_player->stop();
    m_screen->setState(QString());
    // Qt reports the state at once; the window manager applies it later,
    // with the geometry from before full screen or maximised. Settled once it
    // has left those states, both the X server and Qt have the window at
    // 1100 by 600, and its answers have it at 0,0 as well: later requests of
    // ours are all for that place and size, so no test starts with a move of
    // the test before still unanswered.
    if (m_view.visibility() != QWindow::Windowed) m_view.setVisibility(QWindow::Windowed);
    const QRect geometry(0, 0, 1100, 600);
    m_view.setGeometry(geometry);
    m_toast->reset();
    return waitFor(
        [&] {
            if (m_player->state() == QmlAvPlayerProxy::Playing ||
                m_view.visibility() != QWindow::Windowed || heldInAState(m_view.winId()))
                return false;
            if (serverSize(m_view.winId()) == geometry.size() && m_reported == geometry &&
                m_view.geometry() == geometry)
                return true;
            // The window manager's geometry came after ours.
            if (m_view.geometry() != geometry) m_view.setGeometry(geometry);
            return false;
        },
        patience, std::chrono::milliseconds(50));
}

}  // namespace kovra::test
