// The names of libVLC's overlay positions, shared by the marquee and the
// logo. A position number combines left 1, right 2, top 4 and bottom 8;
// 0 is the centre.
#ifndef KOVRA_QMLAVOVERLAYPOSITION_H
#define KOVRA_QMLAVOVERLAYPOSITION_H

#include <QString>

namespace QmlAvOverlayPosition {

// An empty text for numbers without a name (3, 7, negative, above 10).
QString name(int number);
// Exact, case-sensitive match; -1 for a text that names no position.
int number(const QString& name);

}  // namespace QmlAvOverlayPosition

#endif  // KOVRA_QMLAVOVERLAYPOSITION_H
