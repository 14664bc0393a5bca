// The fill-mode geometry without a window: the rectangles for each mode, an
// item without area, and the aspect ratio that a picture's own shape gives.
#include <gtest/gtest.h>

#include "QmlAvFillGeometry.h"
#include "QmlAvPictureShape.h"
#include "fill_mode_cases.h"

namespace kovra::test {
namespace {

// Compares x, y, width and height one at a time, so a failure names the coordinate that is off.
// The rounded table values (16.667, 0.01515) still pass because the tolerances are wider than
// their rounding.
void expectRectNear(const QRectF& actual, const QRectF& expected, double tolerance) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

class FillGeometryTest : public ::testing::TestWithParam<FillModeCase> {};

TEST_P(FillGeometryTest, PlacesThePictureAsTheModeSays) {
    const FillModeCase& c = GetParam();
    // The aspect ratio comes from the frame's pixel size alone. For example, 1920x1080 gives
    // 1.777…, and fitting that into 800x600 gives a height of 450 at y 75. Target tolerance is in
    // item pixels; source tolerance is in texture units.
    const QmlAvFillGeometry g =
        fillGeometry(c.mode, c.item, double(c.frame.width()) / c.frame.height());
    expectRectNear(g.target, c.target, 0.001);
    expectRectNear(g.source, c.source, 0.00001);
}

INSTANTIATE_TEST_SUITE_P(Table, FillGeometryTest, ::testing::ValuesIn(fillModeCases()));

TEST(FillGeometry, AnUnknownModeStretches) {
    const QmlAvFillGeometry g =
        fillGeometry(static_cast<QmlAvVideoSurface::FillMode>(7), QSizeF(800, 600), 16.0 / 9.0);
    EXPECT_EQ(g.target, QRectF(0, 0, 800, 600));
    EXPECT_EQ(g.source, QRectF(0, 0, 1, 1));
}

TEST(FillGeometry, AnItemWithoutAreaOrAPictureWithoutShapeGivesFiniteRectangles) {
    struct Case {
        QSizeF item;
        double aspect;
    };
    // The cases are an item of no size, no height, no width, and a zero aspect ratio. The two
    // aspect-preserving modes must then fall back to the whole item and whole texture, compared
    // exactly, so no NaN or infinity reaches the rectangles.
    for (const Case& c :
         {Case{{0, 0}, 1.5}, Case{{800, 0}, 1.5}, Case{{0, 600}, 1.5}, Case{{800, 600}, 0.0}}) {
        for (auto mode :
             {QmlAvVideoSurface::PreserveAspectFit, QmlAvVideoSurface::PreserveAspectCrop}) {
            const QmlAvFillGeometry g = fillGeometry(mode, c.item, c.aspect);
            EXPECT_EQ(g.target, QRectF(QPointF(0, 0), c.item));
            EXPECT_EQ(g.source, QRectF(0, 0, 1, 1));
        }
    }
}

TEST(PictureShape, AspectRatioComesFromTheVisibleSizeAndTheSampleAspectRatio) {
    struct Case {
        QmlAvPictureShape shape;
        double aspect;
    };
    // Each expected ratio is width·sarNum / (height·sarDen). For example, 320·2/240 = 8/3 and
    // 720·16/(576·15) = 4/3. A zero height or a zero sarNum must give 0 instead of a division by
    // zero.
    const Case cases[] = {
        {{640, 360, 1, 1}, 16.0 / 9.0},
        {{320, 240, 2, 1}, 8.0 / 3.0},
        {{720, 576, 16, 15}, 4.0 / 3.0},
        {{720, 576, 64, 45}, 16.0 / 9.0},
        {{0, 0, 1, 1}, 0.0},  // no video output yet
        {{640, 0, 1, 1}, 0.0},
        {{640, 360, 0, 1}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.shape.aspectRatio(), c.aspect, 1e-9)
            << c.shape.width << "x" << c.shape.height << " " << c.shape.sarNum << ":"
            << c.shape.sarDen;
    }
}

}  // namespace
}  // namespace kovra::test
