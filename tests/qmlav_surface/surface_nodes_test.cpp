// The surface's scene-graph node and material over their lifetime: a node
// that the scene graph rebuilds still shows the picture it had, two surfaces
// never share textures, and textures are deleted only where they live.
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <algorithm>
#include <memory>
#include <vector>

#include "QmlAvVideoFrameMaterial.h"
#include "surface_window.h"

namespace kovra::test {
namespace {

const QRectF kItem(0, 0, 320, 240);
const QRectF kWhole(0, 0, 1, 1);

class RebuiltNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface = w.addSurface(kItem);
        surface->setFillMode(QmlAvVideoSurface::Stretch);
        feeder.attach(surface);
        ASSERT_TRUE(w.show());
        ASSERT_TRUE(rendersWithOpenGL(w));
        // One frame only, as from a paused player.
        feeder.show(160, 120, pattern);
        ASSERT_TRUE(drawsPattern(w.grab(), kItem, kItem, kWhole, pattern, {160, 120}));
    }
    void TearDown() override { feeder.detach(surface); }

    const CellPattern pattern = distinctCells(4, 3);
    SurfaceWindow w{QSize(320, 240)};
    QmlAvVideoSurface* surface = nullptr;
    FrameFeeder feeder;
};

TEST_F(RebuiltNodeTest, TakenOutOfTheSceneAndPutBackItShowsItsPicture) {
    surface->setParentItem(nullptr);
    EXPECT_TRUE(drawsPattern(w.grab(), kItem, QRectF(), kWhole, pattern, {160, 120}));
    surface->setParentItem(w.root());
    EXPECT_TRUE(drawsPattern(w.grab(), kItem, kItem, kWhole, pattern, {160, 120}));
}

TEST_F(RebuiltNodeTest, MovedToAnotherWindowItShowsItsPictureThere) {
    SurfaceWindow other(QSize(320, 240));
    ASSERT_TRUE(other.show());
    surface->setParentItem(other.root());
    EXPECT_TRUE(drawsPattern(other.grab(), kItem, kItem, kWhole, pattern, {160, 120}));
    EXPECT_TRUE(drawsPattern(w.grab(), kItem, QRectF(), kWhole, pattern, {160, 120}));
    surface->setParentItem(w.root());
}

TEST_F(RebuiltNodeTest, AfterTheSceneGraphIsReleasedItShowsItsPicture) {
    w.window().setPersistentSceneGraph(false);
    w.window().setPersistentOpenGLContext(false);
    w.window().releaseResources();
    w.window().hide();
    ASSERT_TRUE(w.show());
    // The render loop learns of the new exposure in its own time.
    QImage image;
    w.grabUntil([](const QImage& i) { return !i.isNull(); }, &image);
    EXPECT_TRUE(drawsPattern(image, kItem, kItem, kWhole, pattern, {160, 120}));
}

// Two new materials have no textures yet; if the renderer took them for the
// same material, both quads would be drawn with the first one's textures.
TEST(SurfaceNodes, TwoSurfacesShowTheirOwnPictures) {
    SurfaceWindow w(QSize(640, 240));
    const QRectF left(0, 0, 320, 240);
    const QRectF right(320, 0, 320, 240);
    QmlAvVideoSurface* a = w.addSurface(left);
    QmlAvVideoSurface* b = w.addSurface(right);
    a->setFillMode(QmlAvVideoSurface::Stretch);
    b->setFillMode(QmlAvVideoSurface::Stretch);
    FrameFeeder feederA;
    FrameFeeder feederB;
    feederA.attach(a);
    feederB.attach(b);
    ASSERT_TRUE(w.show());
    ASSERT_TRUE(rendersWithOpenGL(w));

    // Both frames arrive before the same scene-graph update.
    const CellPattern patternA = distinctCells(4, 3);
    CellPattern patternB = patternA;
    std::reverse(patternB.cells.begin(), patternB.cells.end());
    feederA.show(160, 120, patternA);
    feederB.show(160, 120, patternB);
    const QRectF local(0, 0, 320, 240);
    for (int round = 0; round < 2; ++round) {
        // The second grab draws the same frames again, without new uploads.
        const QImage image = w.grab();
        EXPECT_TRUE(drawsPattern(image, left, local, kWhole, patternA, {160, 120}));
        EXPECT_TRUE(drawsPattern(image, right, local, kWhole, patternB, {160, 120}));
    }

    // New pictures for both, swapped.
    feederA.show(160, 120, patternB);
    feederB.show(160, 120, patternA);
    const QImage image = w.grab();
    EXPECT_TRUE(drawsPattern(image, left, local, kWhole, patternB, {160, 120}));
    EXPECT_TRUE(drawsPattern(image, right, local, kWhole, patternA, {160, 120}));
    feederA.detach(a);
    feederB.detach(b);
}

// A context of its own, current on an offscreen surface.
struct GlContext {
    GlContext() {
        surface.create();
        context.create();
    }
    bool makeCurrent() { return context.makeCurrent(&surface); }
    QOpenGLFunctions* f() { return context.functions(); }

    QOffscreenSurface surface;
    QOpenGLContext context;
};

std::shared_ptr<const QmlAvI420Frame> smallFrame() {
    auto frame = std::make_shared<QmlAvI420Frame>();
    frame->width = 4;
    frame->height = 2;
    frame->buffer = QByteArray(4 * 2 + 2 * 4 * 1, '\x80');
    frame->yPlane = frame->buffer.data();
    frame->yPlaneSize = 8;
    frame->uPlane = frame->yPlane + 8;
    frame->uPlaneSize = 4;
    frame->vPlane = frame->uPlane + 4;
    frame->vPlaneSize = 4;
    return frame;
}

// The names of the Y, U and V textures the material bound.
std::vector<GLuint> uploadInto(QmlAvVideoFrameMaterial& material, QOpenGLFunctions* f) {
    material.setFrame(smallFrame());
    material.bindPlanes();
    std::vector<GLuint> names;
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}) {
        f->glActiveTexture(unit);
        GLint name = 0;
        f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        names.push_back(GLuint(name));
    }
    f->glActiveTexture(GL_TEXTURE0);
    return names;
}

TEST(VideoMaterialTextures, DeletedWithTheirOwnContextCurrent) {
    GlContext gl;
    ASSERT_TRUE(gl.makeCurrent());
    auto material = std::make_unique<QmlAvVideoFrameMaterial>();
    const std::vector<GLuint> names = uploadInto(*material, gl.f());
    for (GLuint name : names) ASSERT_TRUE(gl.f()->glIsTexture(name)) << name;
    material.reset();
    for (GLuint name : names) EXPECT_FALSE(gl.f()->glIsTexture(name)) << name;
    gl.context.doneCurrent();
}

TEST(VideoMaterialTextures, DeletingWithNoContextCurrentDoesNotCrash) {
    GlContext gl;
    ASSERT_TRUE(gl.makeCurrent());
    auto material = std::make_unique<QmlAvVideoFrameMaterial>();
    uploadInto(*material, gl.f());
    gl.context.doneCurrent();
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    material.reset();

    // A material that never drew has nothing to delete.
    auto unused = std::make_unique<QmlAvVideoFrameMaterial>();
    unused->setFrame(smallFrame());
    unused.reset();
}

TEST(VideoMaterialTextures, AnotherContextsTexturesOfTheSameNamesSurvive) {
    GlContext mine;
    GlContext other;  // shares nothing with mine
    ASSERT_TRUE(mine.makeCurrent());
    auto material = std::make_unique<QmlAvVideoFrameMaterial>();
    uploadInto(*material, mine.f());
    mine.context.doneCurrent();

    ASSERT_TRUE(other.makeCurrent());
    ASSERT_NE(other.context.shareGroup(), mine.context.shareGroup());
    // Texture names count per context group, so the other context's first
    // textures are likely to carry the same numbers.
    GLuint theirs[3] = {0, 0, 0};
    other.f()->glGenTextures(3, theirs);
    for (GLuint name : theirs) {
        other.f()->glBindTexture(GL_TEXTURE_2D, name);
        const unsigned char pixel = 0;
        other.f()->glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 1, 1, 0, GL_LUMINANCE,
                                GL_UNSIGNED_BYTE, &pixel);
    }
    material.reset();
    for (GLuint name : theirs) EXPECT_TRUE(other.f()->glIsTexture(name)) << name;
    other.f()->glDeleteTextures(3, theirs);
    other.context.doneCurrent();
}

}  // namespace
}  // namespace kovra::test
