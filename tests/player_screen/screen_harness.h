// The player screen in a real window, built as the program builds its view:
// the shell's start-up publishes "SignalHandler" and "QuickView" and loads the
// program's scene, whose root holds `windows`, `toast` and `videoPlayer`. Tests drive the
// screen through its QML functions and real input events, and read its parts
// by their ids.
#ifndef KOVRA_TESTS_PLAYER_SCREEN_SCREEN_HARNESS_H
#define KOVRA_TESTS_PLAYER_SCREEN_SCREEN_HARNESS_H

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>

class QmlAvPlayerProxy;

namespace kovra::test {

// Counts the toast's messages: each showToast writes the text into the
// toast's label, which is emptied again after every count, so that the same
// message twice counts twice.
class ToastCounter : public QObject {
    Q_OBJECT

public:
    explicit ToastCounter(QObject* toast);
    bool found() const { return !m_label.isNull(); }
    int count() const { return m_count; }
    QString lastText() const { return m_lastText; }
    bool showing() const;
    void reset();

private slots:
    void labelTextChanged();

private:
    QPointer<QObject> m_toast;
    QPointer<QObject> m_label;
    int m_count = 0;
    QString m_lastText;
};

class ScreenHarness {
public:
    // The program's scene, loaded as main loads it (the core is not started).
    ScreenHarness();
    ~ScreenHarness();

    // Shows the window at 1100 by 600 as main does; false when it never drew.
    bool show();

    QQuickView& view() { return m_view; }
    // The window's geometry as the window system last reported it. Qt's own
    // geometry takes every request at once and goes back to a late answer to
    // an older one; this follows the answers alone, which come in order.
    QRect reportedGeometry() const { return m_reported; }
    QRect reportedFrameGeometry() const { return m_reported + m_view.frameMargins(); }
    QQuickItem* screen() const { return m_screen; }
    QmlAvPlayerProxy* player() const { return m_player; }
    ToastCounter& toast() { return *m_toast; }

    // An object by its id: the screen's own ids, or with partOf the ids of
    // the QML file whose root `scope` is.
    QObject* part(const char* id) const;
    QQuickItem* item(const char* id) const;
    static QObject* partOf(QObject* scope, const char* id);

    // Calls a QML function of an object with up to three arguments.
    static QVariant call(QObject* object, const char* function, const QVariant& a = QVariant(),
                         const QVariant& b = QVariant(), const QVariant& c = QVariant());
    QVariant callScreen(const char* function, const QVariant& a = QVariant()) {
        return call(m_screen, function, a);
    }

    // The window's pixels at the item's centre (or at `offset` in the item).
    QPoint windowPoint(QQuickItem* item) const;
    QPoint windowPoint(QQuickItem* item, const QPointF& offset) const;

    // Real Qt input events on the window.
    void moveMouse(const QPoint& at);
    void click(const QPoint& at);

    // Back to a stopped, hidden screen with the overlay gone, in a windowed
    // window 1100 by 600 with its client area at 0,0; false when the window
    // did not get there.
    bool resetScreen();

private:
    QQuickView m_view;
    QRect m_reported;
    QQuickItem* m_screen = nullptr;
    QmlAvPlayerProxy* m_player = nullptr;
    std::unique_ptr<ToastCounter> m_toast;
};

}  // namespace kovra::test

#endif  // KOVRA_TESTS_PLAYER_SCREEN_SCREEN_HARNESS_H
