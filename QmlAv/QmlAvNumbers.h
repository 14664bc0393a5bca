// Conversions of QML numbers to the types libVLC takes. A double that is NaN,
// infinite or outside the target type cannot be converted (the conversion is
// undefined behaviour), so such a write is refused rather than passed on.
#ifndef KOVRA_QMLAVNUMBERS_H
#define KOVRA_QMLAVNUMBERS_H

#include <cstdint>

namespace QmlAvNumbers {

// Truncates toward zero; false for NaN, infinity and values outside int64.
bool toInt64(double value, int64_t* out);
// Rounds to the nearest float; false for NaN, infinity and values beyond
// the float range.
bool toFloat(double value, float* out);
// Rounds to the nearest int; NaN gives 0 and values beyond int are clamped.
int roundToInt(float value);

}  // namespace QmlAvNumbers

#endif  // KOVRA_QMLAVNUMBERS_H
