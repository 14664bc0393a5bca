/*
 * Works out the window height the player screen asks for: fittedFrameGeometry does the arithmetic
 * on plain rectangles, and WindowFit::fitHeight feeds it the window's screen, frame and margins
 * and applies the result.
 */
#include "WindowFit.h"

#include <QScreen>
#include <QWindow>

QRect fittedFrameGeometry(const QRect& frame, const QMargins& frameMargins, const QRect& available,
                          int height) {
    const int frameHeight = frameMargins.top() + frameMargins.bottom();
    // For example, available height 1000 and margins 30 and 5 allow a client of at most 965, so a
    // request of 800 stays 800; the floor of 1 keeps the window non-empty.
    const int clientHeight = qMax(1, qMin(height, available.height() - frameHeight));
    QRect fitted(frame.left(), frame.top(), frame.width(), clientHeight + frameHeight);
    const int overhang = fitted.bottom() - available.bottom();
    // With the frame at top 300 and available bottom 999, the fitted bottom is 1134, so it moves
    // up by 135 to top 165, never above the area's top.
    if (overhang > 0) fitted.moveTop(qMax(available.top(), fitted.top() - overhang));
    return fitted;
}

WindowFit::WindowFit(QWindow& window) : QObject(&window), m_window(window) {}

void WindowFit::fitHeight(qreal height) {
    QScreen* screen = m_window.screen();
    // Written as !(height >= 1) so that NaN is turned away as well as heights below one.
    if (!screen || !(height >= 1)) return;
    const QRect available = screen->availableGeometry();
    // Whole pixels, dropping the fraction, as a height written from QML would.
    const int wanted = static_cast<int>(qMin(height, qreal(available.height())));
    const QMargins margins = m_window.frameMargins();
    const QRect frame = m_window.frameGeometry();
    const QRect fitted = fittedFrameGeometry(frame, margins, available, wanted);
    // When the top stays put, only the height is set and the window keeps its position; otherwise
    // the client geometry moves up with the frame.
    if (fitted.top() == frame.top())
        m_window.setHeight(fitted.height() - margins.top() - margins.bottom());
    else
        m_window.setGeometry(fitted.marginsRemoved(margins));
}
