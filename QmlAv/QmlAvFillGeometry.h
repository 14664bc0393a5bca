// Where a picture goes in the surface for each fill mode: the target
// rectangle in item coordinates and the part of the texture (0 to 1) drawn
// into it.
#ifndef KOVRA_QMLAVFILLGEOMETRY_H
#define KOVRA_QMLAVFILLGEOMETRY_H

#include <QRectF>
#include <QSizeF>

#include "QmlAvVideoSurface.h"

struct QmlAvFillGeometry {
    QRectF target;
    QRectF source;
};

// aspectRatio is the picture's display aspect ratio (width / height); a mode
// that is not one of the three behaves as Stretch.
QmlAvFillGeometry fillGeometry(QmlAvVideoSurface::FillMode mode, const QSizeF& itemSize,
                               double aspectRatio);

#endif  // KOVRA_QMLAVFILLGEOMETRY_H
