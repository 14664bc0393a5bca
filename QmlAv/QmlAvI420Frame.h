// One decoded I420 picture: the Y, U and V planes one after the other in a
// single buffer. Rows start at a pitch that is the row length rounded up to a
// multiple of 4, the texture unpack alignment the renderer relies on.
#ifndef KOVRA_QMLAVI420FRAME_H
#define KOVRA_QMLAVI420FRAME_H

#include <QByteArray>
#include <QtGlobal>

struct QmlAvI420Frame {
    QByteArray buffer;
    quint16 width = 0;   // even
    quint16 height = 0;  // even
    char* yPlane = nullptr;
    quint32 yPlaneSize = 0;
    char* uPlane = nullptr;
    quint32 uPlaneSize = 0;
    char* vPlane = nullptr;
    quint32 vPlaneSize = 0;
};

#endif  // KOVRA_QMLAVI420FRAME_H
