// The surface's properties, and the surface bound to real players that play
// generated clips through libVLC: switching the source, two surfaces on one
// player, and the picture's shape (libVLC's visible size and sample aspect
// ratio rather than the padded size of the frames it decodes into).
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "qmlav_test_support.h"
#include "surface_window.h"

namespace kovra::test {
namespace {

const QRectF kWhole(0, 0, 1, 1);

// The quadrant clips: red, green, blue and white, left to right, top down.
CellPattern quadrants() {
    CellPattern p;
    p.columns = 2;
    p.rows = 2;
    p.cells = {yuv::kRed, yuv::kGreen, yuv::kBlue, yuv::kWhite};
    return p;
}

// An item pixel well inside a quadrant of the target rectangle.
QPoint quadrantCentre(const QRectF& target, int column, int row) {
    return QPoint(int(target.x() + target.width() * (0.25 + 0.5 * column)),
                  int(target.y() + target.height() * (0.25 + 0.5 * row)));
}

bool showsQuadrants(const QImage& image, const QRectF& target) {
    const CellPattern p = quadrants();
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QPoint at = quadrantCentre(target, column, row);
            if (!colourNear(image, at.x(), at.y(), rgbOf(p.cells[size_t(row * 2 + column)]))) {
                return false;
            }
        }
    }
    return true;
}

bool showsColour(const QImage& image, const QRectF& area, const QColor& colour) {
    return colourNear(image, int(area.center().x()), int(area.center().y()), colour);
}

TEST(SurfaceProperties, FillModeSignalsOnlyAChange) {
    QmlAvVideoSurface surface;
    EXPECT_EQ(surface.fillMode(), QmlAvVideoSurface::PreserveAspectFit);
    QSignalSpy spy(&surface, &QmlAvVideoSurface::fillModeChanged);
    surface.setFillMode(QmlAvVideoSurface::PreserveAspectFit);
    EXPECT_EQ(spy.count(), 0);
    surface.setFillMode(QmlAvVideoSurface::PreserveAspectCrop);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QmlAvVideoSurface::FillMode>(),
              QmlAvVideoSurface::PreserveAspectCrop);
    EXPECT_EQ(surface.fillMode(), QmlAvVideoSurface::PreserveAspectCrop);

    // QML writes the mode by name.
    EXPECT_TRUE(surface.setProperty("fillMode", QStringLiteral("Stretch")));
    EXPECT_EQ(surface.fillMode(), QmlAvVideoSurface::Stretch);
    EXPECT_EQ(spy.count(), 2);
}

TEST(SurfaceProperties, ADestroyedSourceReadsAsNoneWithoutASignal) {
    QmlAvVideoSurface surface;
    auto source = std::make_unique<QmlAvVideoSource>(std::make_shared<vlc::player>(), nullptr);
    QSignalSpy spy(&surface, &QmlAvVideoSurface::sourceChanged);
    surface.setSource(source.get());
    EXPECT_EQ(surface.source(), source.get());
    EXPECT_EQ(spy.count(), 1);
    surface.setSource(source.get());
    EXPECT_EQ(spy.count(), 1);

    source.reset();
    EXPECT_EQ(surface.source(), nullptr);
    EXPECT_EQ(spy.count(), 1);
    surface.setSource(nullptr);
    EXPECT_EQ(spy.count(), 1);
}

class SurfaceSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(a.isOpen());
        ASSERT_TRUE(b.isOpen());
        surface = w.addSurface(kItem);
        surface->setFillMode(QmlAvVideoSurface::Stretch);
        ASSERT_TRUE(w.show());
        ASSERT_TRUE(rendersWithOpenGL(w));
    }
    void TearDown() override {
        // The players stop their video before the window goes.
        surface->setSource(nullptr);
    }

    // Waits until the player shows a frame different from `shown`.
    bool nextFrame(const QmlAvI420Frame* shown) {
        return waitFor([&] { return surface->currentFrame().get() != shown; });
    }

    const QRectF kItem{0, 0, 320, 240};
    TestPlayer a;
    TestPlayer b;
    SurfaceWindow w{QSize(320, 240)};
    QmlAvVideoSurface* surface = nullptr;
};

TEST_F(SurfaceSourceTest, SwitchingKeepsTheLastPictureUntilTheNewSourcePresentsOne) {
    QSignalSpy spy(surface, &QmlAvVideoSurface::sourceChanged);
    surface->setSource(a.source.get());
    ASSERT_TRUE(a.play("quadrants_640x360.mp4"));
    QImage image;
    ASSERT_TRUE(w.grabUntil([&](const QImage& i) { return showsQuadrants(i, kItem); }, &image));

    // Writing the same source changes nothing: frames keep coming.
    surface->setSource(a.source.get());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(nextFrame(surface->currentFrame().get()));

    surface->setSource(b.source.get());
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(surface->source(), b.source.get());
    // a goes on playing, but its frames no longer reach the surface.
    const QmlAvI420Frame* kept = surface->currentFrame().get();
    const int64_t start = a.player->playback().get_time();
    ASSERT_TRUE(waitFor([&] { return a.player->playback().get_time() > start + 400; }));
    EXPECT_EQ(surface->currentFrame().get(), kept);
    EXPECT_TRUE(showsQuadrants(w.grab(), kItem));

    ASSERT_TRUE(b.play("black_10s.mp4"));
    EXPECT_TRUE(
        w.grabUntil([&](const QImage& i) { return showsColour(i, kItem, Qt::black); }, &image));
}

TEST_F(SurfaceSourceTest, TwoSurfacesOnOnePlayerShowTheSamePicture) {
    QmlAvVideoSurface* second = w.addSurface(QRectF(160, 120, 160, 120));
    second->setFillMode(QmlAvVideoSurface::Stretch);
    surface->setSource(a.source.get());
    second->setSource(a.source.get());
    ASSERT_TRUE(a.play("quadrants_640x360.mp4"));
    QImage image;
    // The second surface covers the first one's white quadrant.
    EXPECT_TRUE(w.grabUntil(
        [&](const QImage& i) {
            return showsQuadrants(i, QRectF(160, 120, 160, 120)) &&
                   showsColour(i, QRectF(0, 0, 160, 120), rgbOf(yuv::kRed));
        },
        &image));
    second->setSource(nullptr);
}

struct ShapeCase {
    const char* clip;
    QRectF target;  // in an 800x600 item, fitted
    QSize frame;    // the visible size, not the decoder's padded one
};

std::ostream& operator<<(std::ostream& os, const ShapeCase& c) { return os << c.clip; }

class PictureShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// libVLC proposes a padded size for 640x360 (such as 640x386) and for 320x240
// with a 2:1 sample aspect ratio (320x258); the frames come in the visible
// size, so libVLC has no picture to rescale, and the picture is fitted by
// its visible size and sample aspect ratio.
TEST_P(PictureShapeTest, FitsThePictureByItsVisibleShape) {
    const ShapeCase& c = GetParam();
    const QRectF item(0, 0, 800, 600);
    SurfaceWindow w(QSize(800, 600));
    QmlAvVideoSurface* surface = w.addSurface(item);
    TestPlayer player;
    ASSERT_TRUE(player.isOpen());
    surface->setSource(player.source.get());
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(rendersWithOpenGL(w));
    ASSERT_TRUE(player.play(c.clip));

    QImage image;
    EXPECT_TRUE(w.grabUntil([&](const QImage& i) { return showsQuadrants(i, c.target); }, &image));
    const auto frame = surface->currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(QSize(frame->width, frame->height), c.frame);
    std::cout << c.clip << ": frames of " << frame->width << "x" << frame->height << ", picture "
              << surface->pictureShape().width << "x" << surface->pictureShape().height << " at "
              << surface->pictureShape().sarNum << ":" << surface->pictureShape().sarDen
              << std::endl;
    // Scaling and filtering blur the quadrant edges by a few texels.
    EXPECT_TRUE(drawsPattern(image, item, c.target, kWhole, quadrants(),
                             QSize(int(c.target.width()), int(c.target.height())), 8.0));
    surface->setSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, PictureShapeTest,
    ::testing::Values(ShapeCase{"quadrants_640x360.mp4", {0, 75, 800, 450}, {640, 360}},
                      ShapeCase{"quadrants_320x240_sar2.mp4", {0, 150, 800, 300}, {320, 240}}));

}  // namespace
}  // namespace kovra::test
