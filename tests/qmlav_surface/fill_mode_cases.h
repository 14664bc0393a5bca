// Where the picture goes for each fill mode: the target rectangle in item
// coordinates and the texture rectangle shown in it, for pictures wider,
// narrower and as wide as the item.
#ifndef KOVRA_TESTS_FILL_MODE_CASES_H
#define KOVRA_TESTS_FILL_MODE_CASES_H

#include <QRectF>
#include <QSize>
#include <ostream>
#include <vector>

#include "QmlAvVideoSurface.h"

namespace kovra::test {

struct FillModeCase {
    QSize item;
    QSize frame;
    QmlAvVideoSurface::FillMode mode;
    QRectF target;
    QRectF source;
};

inline std::ostream& operator<<(std::ostream& os, const FillModeCase& c) {
    static const char* const names[] = {"Stretch", "Fit", "Crop"};
    return os << names[c.mode] << " " << c.frame.width() << "x" << c.frame.height() << " in "
              << c.item.width() << "x" << c.item.height();
}

inline std::vector<FillModeCase> fillModeCases() {
    using S = QmlAvVideoSurface;
    const QRectF whole(0, 0, 1, 1);
    return {
        {{800, 600}, {1920, 1080}, S::Stretch, {0, 0, 800, 600}, whole},
        {{800, 600}, {1920, 1080}, S::PreserveAspectFit, {0, 75, 800, 450}, whole},
        {{800, 600}, {1920, 1080}, S::PreserveAspectCrop, {0, 0, 800, 600}, {0.125, 0, 0.75, 1}},
        {{1100, 600}, {1920, 1080}, S::Stretch, {0, 0, 1100, 600}, whole},
        {{1100, 600}, {1920, 1080}, S::PreserveAspectFit, {16.667, 0, 1066.667, 600}, whole},
        {{1100, 600},
         {1920, 1080},
         S::PreserveAspectCrop,
         {0, 0, 1100, 600},
         {0, 0.01515, 1, 0.9697}},
        // Same aspect ratio: the whole frame over the whole item.
        {{640, 360}, {1920, 1080}, S::Stretch, {0, 0, 640, 360}, whole},
        {{640, 360}, {1920, 1080}, S::PreserveAspectFit, {0, 0, 640, 360}, whole},
        {{640, 360}, {1920, 1080}, S::PreserveAspectCrop, {0, 0, 640, 360}, whole},
        // A portrait picture: borders left and right, or top and bottom cut.
        {{800, 600}, {480, 640}, S::PreserveAspectFit, {175, 0, 450, 600}, whole},
        {{800, 600}, {480, 640}, S::PreserveAspectCrop, {0, 0, 800, 600}, {0, 0.21875, 1, 0.5625}},
    };
}

}  // namespace kovra::test

#endif  // KOVRA_TESTS_FILL_MODE_CASES_H
