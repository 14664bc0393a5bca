/*
 * Checks a QML double against the target type's range before any cast, so no cast runs on a
 * non-finite or out-of-range value. The two to-functions refuse such a value and leave *out
 * untouched. roundToInt clamps instead of refusing.
 */
#include "QmlAvNumbers.h"

#include <cmath>
#include <limits>

namespace QmlAvNumbers {

bool toInt64(double value, int64_t* out) {
    // -2^63 is exact as a double; 2^63 is the first value above the range.
    constexpr double kLow = -9223372036854775808.0;
    constexpr double kHigh = 9223372036854775808.0;
    // The upper bound is exclusive: 2^63 itself overflows int64, but every finite double below it
    // fits once truncated.
    if (!std::isfinite(value) || value < kLow || value >= kHigh) return false;
    *out = static_cast<int64_t>(value);
    return true;
}

bool toFloat(double value, float* out) {
    // Only magnitude is checked: a double with more precision than a float still converts,
    // rounded.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
    *out = static_cast<float>(value);
    return true;
}

int roundToInt(float value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(static_cast<double>(value));
    // Compared in double, where both int limits are exact, so e.g. 3e9 clamps to INT_MAX rather
    // than overflowing the cast.
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

}  // namespace QmlAvNumbers
