/*
 * Fits a picture into an item for one fill mode. Fit shrinks the target and keeps the whole
 * texture, Crop keeps the full target and trims the texture, and Stretch keeps both full.
 */
#include "QmlAvFillGeometry.h"

#include <cmath>

QmlAvFillGeometry fillGeometry(QmlAvVideoSurface::FillMode mode, const QSizeF& itemSize,
                               double aspectRatio) {
    const double w = itemSize.width();
    const double h = itemSize.height();
    QmlAvFillGeometry g{QRectF(0, 0, w, h), QRectF(0, 0, 1, 1)};
    // An item without area or a picture without a shape: nothing to fit.
    if (!(w > 0) || !(h > 0) || !(aspectRatio > 0) || !std::isfinite(aspectRatio)) return g;
    const double ar = aspectRatio;
    const double iar = w / h;

    switch (mode) {
        case QmlAvVideoSurface::PreserveAspectFit: {
            QSizeF picture(w, h);
            // Example: a 200x100 item (iar 2) with a 4:1 picture (ar 4) gives a 200x50 picture,
            // centred at y 25. Equal ratios keep the full item.
            if (ar > iar) {
                picture = QSizeF(w, w / ar);
            } else if (ar < iar) {
                picture = QSizeF(h * ar, h);
            }
            g.target = QRectF((w - picture.width()) * 0.5, (h - picture.height()) * 0.5,
                              picture.width(), picture.height());
            break;
        }
        case QmlAvVideoSurface::PreserveAspectCrop:
            if (ar > iar) {
                // Example: iar 2 and ar 4 give x = (1 - 0.5) * 0.5 = 0.25, so the middle half of
                // the texture's width fills the whole item. Equal ratios leave the source whole.
                const double x = (1 - iar / ar) * 0.5;
                g.source = QRectF(x, 0, 1 - 2 * x, 1);
            } else if (iar > ar) {
                const double y = (1 - ar / iar) * 0.5;
                g.source = QRectF(0, y, 1, 1 - 2 * y);
            }
            break;
        case QmlAvVideoSurface::Stretch:
        default:
            break;
    }
    return g;
}
