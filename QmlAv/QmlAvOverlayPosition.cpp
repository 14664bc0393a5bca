/*
 * Maps libVLC's overlay position numbers to names and back through one table indexed by the
 * number. The null gaps at 3 and 7 make both lookups fail for those slots, and an out-of-range
 * number gives an empty text.
 */
#include "QmlAvOverlayPosition.h"

namespace QmlAvOverlayPosition {
namespace {

// Indexed by libVLC's position number; null where no name exists.
const char* const kNames[] = {
    "center",        // 0
    "left",          // 1
    "right",         // 2
    nullptr,         // 3
    "top",           // 4
    "top-left",      // 5
    "top-right",     // 6
    nullptr,         // 7
    "bottom",        // 8
    "bottom-left",   // 9
    "bottom-right",  // 10
};
constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));

}  // namespace

QString name(int number) {
    if (number < 0 || number >= kCount || !kNames[number]) return QString();
    return QString::fromLatin1(kNames[number]);
}

int number(const QString& name) {
    for (int i = 0; i < kCount; ++i) {
        // The null check keeps the gaps from being compared; the first matching slot is returned,
        // and the names are unique.
        if (kNames[i] && name == QLatin1String(kNames[i])) return i;
    }
    return -1;
}

}  // namespace QmlAvOverlayPosition
