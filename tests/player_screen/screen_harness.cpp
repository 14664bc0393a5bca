#include "screen_harness.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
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

ScreenHarness::ScreenHarness() {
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

bool ScreenHarness::resetScreen() {
    if (m_screen->isVisible()) callScreen("stopPlayingMedia");
    m_player->stop();
    m_screen->setState(QString());
    // Qt reports the state at once; the window manager gives the windowed
    // geometry back later.
    if (m_view.visibility() != QWindow::Windowed) m_view.setVisibility(QWindow::Windowed);
    const QSize screen = m_view.screen()->size();
    if (!waitFor(
            [&] { return m_view.visibility() == QWindow::Windowed && m_view.size() != screen; }))
        return false;
    m_view.resize(1100, 600);
    m_toast->reset();
    // The window manager may still put a geometry from before a full-screen
    // switch over the window after it first reads 1100 by 600: the window
    // counts as settled once that size has held for a second.
    QElapsedTimer settled;
    settled.start();
    return waitFor([&] {
        const bool ready = m_view.width() == 1100 && m_view.height() == 600 &&
                           m_player->state() != QmlAvPlayerProxy::Playing;
        if (!ready) {
            if (m_view.width() != 1100 || m_view.height() != 600) m_view.resize(1100, 600);
            settled.restart();
        }
        return ready && settled.elapsed() >= 1000;
    });
}

}  // namespace kovra::test
