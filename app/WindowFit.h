// The player screen's window fit: the window takes the height that the
// picture asks for, but the whole window, the window manager's frame
// included, stays inside its screen's available area.
#ifndef KOVRA_WINDOWFIT_H
#define KOVRA_WINDOWFIT_H

#include <QMargins>
#include <QObject>
#include <QRect>

class QWindow;

// The frame geometry of a window whose client area becomes `height` high:
// no higher than the available area leaves beside the frame, and moved up
// when its bottom would leave the area. Its left edge and width stay.
QRect fittedFrameGeometry(const QRect& frame, const QMargins& frameMargins, const QRect& available,
                          int height);

// Published to the scene as "WindowFit".
class WindowFit : public QObject {
    Q_OBJECT

public:
    explicit WindowFit(QWindow& window);

    // Gives the window the client height `height` (whole pixels), held to the
    // available area of the window's screen.
    Q_INVOKABLE void fitHeight(qreal height);

private:
    QWindow& m_window;
};

#endif  // KOVRA_WINDOWFIT_H
