// The window manager's states of a window: asked for as a task bar or a
// shortcut of the window manager asks, and read back from the window.
// Apart from the rest of the support: Xlib's macros clash with Qt's names,
// so Xlib comes after every Qt header.
// clang-format off
#include "app_test_support.h"
#include <X11/Xlib.h>
// clang-format on

namespace kovra::apptest {

bool IsolatedDisplay::requestWindowStates(const QString& window, bool add,
                                          const QStringList& states) const {
    if (states.isEmpty() || states.size() > 2) return false;
    Display* x = XOpenDisplay(display.toLatin1().constData());
    if (!x) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.toULong();
    event.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    for (int i = 0; i < states.size(); ++i)
        event.xclient.data.l[1 + i] =
            static_cast<long>(XInternAtom(x, states[i].toLatin1().constData(), False));
    event.xclient.data.l[3] = 2;  // on behalf of the user
    const Status sent = XSendEvent(x, DefaultRootWindow(x), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XCloseDisplay(x);
    return sent != 0;
}

QStringList IsolatedDisplay::windowStates(const QString& window) const {
    // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_FULLSCREEN, _NET_WM_STATE_HIDDEN"
    const QString line = run("xprop", {"-id", window, "_NET_WM_STATE"}).trimmed();
    const int equals = line.indexOf('=');
    if (equals < 0) return {};
    QStringList states;
    for (const QString& name : line.mid(equals + 1).split(',', Qt::SkipEmptyParts))
        states << name.trimmed();
    states.removeAll(QString());
    states.sort();
    return states;
}

}  // namespace kovra::apptest
