// The surface in a real window with frames fed through a real video output:
// OpenGL really draws, the fill modes put the picture where the geometry
// table says, colours convert as BT.601, opacity, empty frames, and frames
// whose rows are not a multiple of 4 long, and frames of the same or of
// another size one after another on the same node.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <memory>
#include <string>
#include <vector>

#include "fill_mode_cases.h"
#include "surface_window.h"

namespace kovra::test {
namespace {

::testing::AssertionResult allMagenta(const QImage& image) {
    // The empty target rectangle says the picture covers nothing in the whole image. This is the
    // same form the rebuilt-node test uses for an item taken out of the scene.
    return drawsPattern(image, QRectF(0, 0, image.width(), image.height()), QRectF(),
                        QRectF(0, 0, 1, 1), solid(yuv::kGrey), QSize(1, 1), 0.0, 5);
}

// rendersWithOpenGL is checked before the colour, since a white pixel alone does not tell which
// renderer drew it.
TEST(SurfaceRender, DrawsWithOpenGLInTheRequestedRenderLoop) {
    SurfaceWindow w(QSize(320, 240));
    QmlAvVideoSurface* surface = w.addSurface(QRectF(0, 0, 320, 240));
    FrameFeeder feeder;
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(rendersWithOpenGL(w));
    feeder.show(320, 240, solid(yuv::kWhite));
    EXPECT_TRUE(colourNear(w.grab(), 160, 120, Qt::white));
    feeder.detach(surface);
}

// No feeder is attached, so the surface never receives a frame. Each mode in turn must leave the
// window showing only its background.
TEST(SurfaceRender, DrawsNothingBeforeTheFirstFrameInAnyMode) {
    SurfaceWindow w(QSize(400, 300));
    QmlAvVideoSurface* surface = w.addSurface(QRectF(0, 0, 400, 300));
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(rendersWithOpenGL(w));
    for (auto mode : {QmlAvVideoSurface::Stretch, QmlAvVideoSurface::PreserveAspectFit,
                      QmlAvVideoSurface::PreserveAspectCrop}) {
        surface->setFillMode(mode);
        EXPECT_TRUE(allMagenta(w.grab())) << "mode " << mode;
    }
}

class FillModeRenderTest : public ::testing::TestWithParam<FillModeCase> {};

TEST_P(FillModeRenderTest, DrawsThePictureWhereTheModePutsIt) {
    const FillModeCase& c = GetParam();
    // The item away from the window's corner: its own coordinates count.
    const QRectF item(QPointF(20, 16), QSizeF(c.item));
    SurfaceWindow w(c.item + QSize(40, 32));
    QmlAvVideoSurface* surface = w.addSurface(item);
    surface->setFillMode(c.mode);
    FrameFeeder feeder;
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(rendersWithOpenGL(w));

    const CellPattern pattern = distinctCells(8, 6);
    feeder.show(unsigned(c.frame.width()), unsigned(c.frame.height()), pattern);
    const QImage image = w.grab();
    EXPECT_TRUE(drawsPattern(image, item, c.target, c.source, pattern, c.frame));
    // Around the item the window shows its background.
    EXPECT_TRUE(colourNear(image, 5, 5, kMagenta));
    EXPECT_TRUE(colourNear(image, image.width() - 5, image.height() - 5, kMagenta));
    feeder.detach(surface);
}

INSTANTIATE_TEST_SUITE_P(Table, FillModeRenderTest, ::testing::ValuesIn(fillModeCases()));

TEST(SurfaceRender, ChangingTheFillModeOrTheSizeMovesThePictureWithoutANewFrame) {
    SurfaceWindow w(QSize(800, 600));
    QmlAvVideoSurface* surface = w.addSurface(QRectF(0, 0, 800, 600));
    surface->setFillMode(QmlAvVideoSurface::Stretch);
    FrameFeeder feeder;
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    const CellPattern pattern = distinctCells(8, 6);
    // This is the only frame fed in this test. Each later grab must place that stored frame anew
    // after a mode or size change.
    feeder.show(1920, 1080, pattern);
    const QRectF item(0, 0, 800, 600);
    EXPECT_TRUE(drawsPattern(w.grab(), item, item, QRectF(0, 0, 1, 1), pattern, {1920, 1080}));

    surface->setFillMode(QmlAvVideoSurface::PreserveAspectFit);
    EXPECT_TRUE(drawsPattern(w.grab(), item, QRectF(0, 75, 800, 450), QRectF(0, 0, 1, 1), pattern,
                             {1920, 1080}));
    surface->setFillMode(QmlAvVideoSurface::PreserveAspectCrop);
    EXPECT_TRUE(
        drawsPattern(w.grab(), item, item, QRectF(0.125, 0, 0.75, 1), pattern, {1920, 1080}));

    surface->setFillMode(QmlAvVideoSurface::PreserveAspectFit);
    // Halving the item to 400x300 fits 1920x1080 as 400x225, centred at y (300 − 225)/2 = 37.5.
    surface->setSize(QSizeF(400, 300));
    EXPECT_TRUE(drawsPattern(w.grab(), item, QRectF(0, 37.5, 400, 225), QRectF(0, 0, 1, 1), pattern,
                             {1920, 1080}));
    feeder.detach(surface);
}

TEST(SurfaceRender, ConvertsLimitedRangeBt601ToRgb) {
    struct Case {
        Yuv yuv;
        QColor rgb;
    };
    // In limited range, black is Y 16 with both chroma at 128. Each channel may differ by up to 4
    // from the expected colour.
    const Case cases[] = {
        {yuv::kWhite, QColor(255, 255, 255)}, {{16, 128, 128}, QColor(0, 0, 0)},
        {yuv::kGrey, QColor(128, 128, 128)},  {yuv::kRed, QColor(255, 0, 0)},
        {yuv::kGreen, QColor(0, 255, 0)},     {yuv::kBlue, QColor(0, 0, 255)},
    };
    SurfaceWindow w(QSize(64, 48));
    QmlAvVideoSurface* surface = w.addSurface(QRectF(0, 0, 64, 48));
    FrameFeeder feeder;
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    for (const Case& c : cases) {
        feeder.show(64, 48, solid(c.yuv));
        EXPECT_TRUE(colourNear(w.grab(), 32, 24, c.rgb, 4))
            << "Y " << c.yuv.y << " U " << c.yuv.u << " V " << c.yuv.v;
    }
    feeder.detach(surface);
}

TEST(SurfaceRender, AnEmptyFrameClearsThePictureAndTheNextFrameDrawsAgain) {
    SurfaceWindow w(QSize(320, 240));
    QmlAvVideoSurface* surface = w.addSurface(QRectF(0, 0, 320, 240));
    surface->setFillMode(QmlAvVideoSurface::Stretch);
    FrameFeeder feeder;
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    const CellPattern pattern = distinctCells(4, 3);
    const QRectF item(0, 0, 320, 240);
    feeder.show(160, 120, pattern);
    EXPECT_TRUE(drawsPattern(w.grab(), item, item, QRectF(0, 0, 1, 1), pattern, {160, 120}));

    // After end the surface holds no frame, and the window must show its background again.
    feeder.end();
    EXPECT_FALSE(surface->currentFrame());
    EXPECT_TRUE(allMagenta(w.grab()));

    // A new video output of another size: a new node, new textures.
    feeder.show(320, 180, pattern);
    // 320x180 is 16:9, unlike the earlier 4:3 frame; under Stretch both fill the whole item.
    EXPECT_TRUE(drawsPattern(w.grab(), item, item, QRectF(0, 0, 1, 1), pattern, {320, 180}));
    feeder.detach(surface);
}

struct FrameStep {
    QSize size;
    CellPattern pattern;
};

struct FrameSequenceCase {
    const char* name;
    std::vector<FrameStep> steps;
};

// Prints only the name, so a failing parameter is reported by that label.
std::ostream& operator<<(std::ostream& os, const FrameSequenceCase& c) { return os << c.name; }

class FrameSequenceTest : public ::testing::TestWithParam<FrameSequenceCase> {};

// Frames follow one another on the same node and material: each one drawn
// must show its own picture, whether it has the size of the one before
// (the textures are only refilled) or another (they are made anew).
TEST_P(FrameSequenceTest, EachFrameShowsItsOwnPicture) {
    const FrameSequenceCase& c = GetParam();
    SurfaceWindow w(QSize(320, 240));
    const QRectF item(0, 0, 320, 240);
    QmlAvVideoSurface* surface = w.addSurface(item);
    surface->setFillMode(QmlAvVideoSurface::Stretch);
    FrameFeeder feeder;
    feeder.keepOutputOnNewSize();
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(rendersWithOpenGL(w));
    // Each frame is checked by its own grab, before the next one is fed. A frame that drew the
    // previous texture contents would fail here.
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const FrameStep& step = c.steps[i];
        feeder.show(unsigned(step.size.width()), unsigned(step.size.height()), step.pattern);
        EXPECT_TRUE(drawsPattern(w.grab(), item, item, QRectF(0, 0, 1, 1), step.pattern, step.size))
            << "frame " << i << " of " << step.size.width() << "x" << step.size.height();
    }
    feeder.detach(surface);
}

INSTANTIATE_TEST_SUITE_P(Sequences, FrameSequenceTest,
                         ::testing::Values(FrameSequenceCase{"same_size",
                                                             {{{320, 240}, solid(yuv::kRed)},
                                                              {{320, 240}, solid(yuv::kGreen)},
                                                              {{320, 240}, distinctCells(4, 3)}}},
                                           FrameSequenceCase{"smaller_then_larger",
                                                             {{{320, 240}, distinctCells(4, 3)},
                                                              {{160, 120}, distinctCells(2, 2)},
                                                              {{642, 362}, distinctCells(6, 4)},
                                                              {{642, 362}, solid(yuv::kBlue)}}}),
                         [](const ::testing::TestParamInfo<FrameSequenceCase>& info) {
                             // The name becomes the test's suffix, so it must hold only letters,
                             // digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(SurfaceRender, OpacityScalesThePictureOverTheBackground) {
    struct Case {
        qreal opacity;
        QColor colour;
    };
    // White over magenta; 0 hides the item altogether.
    const Case cases[] = {{1.0, QColor(255, 255, 255)},
                          {0.5, QColor(255, 128, 255)},
                          {0.25, QColor(255, 64, 255)},
                          {0.0, kMagenta}};
    SurfaceWindow w(QSize(160, 120));
    QmlAvVideoSurface* surface = w.addSurface(QRectF(0, 0, 160, 120));
    FrameFeeder feeder;
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    feeder.show(160, 120, solid(yuv::kWhite));
    for (const Case& c : cases) {
        surface->setOpacity(c.opacity);
        EXPECT_TRUE(colourNear(w.grab(), 80, 60, c.colour, 4)) << "opacity " << c.opacity;
    }
    feeder.detach(surface);
}

struct OddWidthCase {
    QSize frame;
    // A non-zero value is set as GL_UNPACK_ALIGNMENT before each rendering; 0 leaves the context
    // as it was.
    int unpackAlignment;  // left by other code on the context; 0: untouched
};

std::ostream& operator<<(std::ostream& os, const OddWidthCase& c) {
    return os << c.frame.width() << "x" << c.frame.height() << " alignment " << c.unpackAlignment;
}

class OddWidthTest : public ::testing::TestWithParam<OddWidthCase> {};

// Rows of 642 and 854 pixels, and the 321 and 427 of their chroma planes,
// are not multiples of 4: each row starts at the next multiple of 4 in the
// frame, and the picture must not shear whatever alignment the context had.
TEST_P(OddWidthTest, DrawsStraight) {
    const OddWidthCase& c = GetParam();
    SurfaceWindow w(c.frame);
    QmlAvVideoSurface* surface = w.addSurface(QRectF(QPointF(0, 0), QSizeF(c.frame)));
    surface->setFillMode(QmlAvVideoSurface::Stretch);
    if (c.unpackAlignment) {
        const int alignment = c.unpackAlignment;
        // The lambda reads the current context, so it relies on one being current wherever it is
        // called.
        w.setBeforeRendering([alignment] {
            // OpenGL takes each uploaded row to start at a multiple of this value. For example,
            // with 8, a 427-byte chroma row would be read as 432 bytes apart, while the frame's
            // rows are 428 apart.
            QOpenGLContext::currentContext()->functions()->glPixelStorei(GL_UNPACK_ALIGNMENT,
                                                                         alignment);
        });
    }
    FrameFeeder feeder;
    feeder.attach(surface);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(rendersWithOpenGL(w));

    const CellPattern pattern = distinctCells(6, 4);
    feeder.show(unsigned(c.frame.width()), unsigned(c.frame.height()), pattern);
    const QRectF item(QPointF(0, 0), QSizeF(c.frame));
    EXPECT_TRUE(drawsPattern(w.grab(), item, item, QRectF(0, 0, 1, 1), pattern, c.frame, 3.0, 5));
    feeder.detach(surface);
}

INSTANTIATE_TEST_SUITE_P(Widths, OddWidthTest,
                         ::testing::Values(OddWidthCase{{642, 362}, 0}, OddWidthCase{{642, 362}, 1},
                                           OddWidthCase{{854, 482}, 0}, OddWidthCase{{854, 482}, 1},
                                           OddWidthCase{{854, 482}, 8}));

}  // namespace
}  // namespace kovra::test
