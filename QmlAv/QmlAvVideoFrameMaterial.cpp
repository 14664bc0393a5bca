#include "QmlAvVideoFrameMaterial.h"

#include <QOpenGLFunctions>
#include <functional>
#include <utility>

#include "QmlAvVideoFrameMaterialShader.h"

namespace {

void bindPlane(QOpenGLFunctions* f, GLenum unit, GLuint texture) {
    f->glActiveTexture(unit);
    f->glBindTexture(GL_TEXTURE_2D, texture);
}

// The bound texture gets the plane: new storage when its size changed, else
// only the pixels, which spares the driver freeing and allocating a picture
// of storage for every frame.
void uploadPlane(QOpenGLFunctions* f, const char* pixels, quint16 width, quint16 height,
                 bool sameSize) {
    if (sameSize) {
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                           pixels);
        return;
    }
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, width, height, 0, GL_LUMINANCE,
                    GL_UNSIGNED_BYTE, pixels);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

QmlAvVideoFrameMaterial::QmlAvVideoFrameMaterial() { setFlag(QSGMaterial::Blending, false); }

QmlAvVideoFrameMaterial::~QmlAvVideoFrameMaterial() {
    if (!m_textures[0] && !m_textures[1] && !m_textures[2]) return;
    // Without a context of the textures' group current (a scene graph torn
    // down after its context, or another window's context), deleting would
    // crash or delete someone else's textures; the names die with their
    // context group instead.
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !m_textureGroup || context->shareGroup() != m_textureGroup) return;
    context->functions()->glDeleteTextures(3, m_textures);
}

QSGMaterialType* QmlAvVideoFrameMaterial::type() const {
    static QSGMaterialType s_type;
    return &s_type;
}

QSGMaterialShader* QmlAvVideoFrameMaterial::createShader() const {
    return new QmlAvVideoFrameMaterialShader;
}

int QmlAvVideoFrameMaterial::compare(const QSGMaterial* other) const {
    const auto* o = static_cast<const QmlAvVideoFrameMaterial*>(other);
    for (int i = 0; i < 3; ++i) {
        if (m_textures[i] != o->m_textures[i]) return int(m_textures[i]) - int(o->m_textures[i]);
    }
    // Equal names mean the same textures, except while none are made yet:
    // two new materials must not be drawn as one, or the renderer would bind
    // only the first one's planes for both quads (and never upload the
    // second one's frame).
    if (this != o && !m_textures[0]) return std::less<const QSGMaterial*>()(this, o) ? -1 : 1;
    return 0;
}

void QmlAvVideoFrameMaterial::setFrame(std::shared_ptr<const QmlAvI420Frame> frame) {
    m_frame = std::move(frame);
}

void QmlAvVideoFrameMaterial::bindPlanes() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QOpenGLFunctions* f = context->functions();
    if (!m_textures[0] && !m_textures[1] && !m_textures[2]) {
        f->glGenTextures(3, m_textures);
        m_textureGroup = context->shareGroup();
    }

    const std::shared_ptr<const QmlAvI420Frame> frame = std::move(m_frame);
    m_frame.reset();
    if (!frame) {
        // Nothing new: the textures keep their last contents.
        bindPlane(f, GL_TEXTURE1, m_textures[1]);
        bindPlane(f, GL_TEXTURE2, m_textures[2]);
        bindPlane(f, GL_TEXTURE0, m_textures[0]);
        return;
    }

    // Rows start at the row length rounded up to a multiple of 4 (the frame
    // layout). Other code on this context may have left another alignment,
    // which would shear every plane whose rows are not a multiple of 4 long
    // (642 or 854 pixels wide, and their half-width chroma).
    GLint previousAlignment = 4;
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const quint16 w = frame->width;
    const quint16 h = frame->height;
    const bool sameSize = w == m_textureWidth && h == m_textureHeight;
    bindPlane(f, GL_TEXTURE1, m_textures[1]);
    uploadPlane(f, frame->uPlane, quint16(w / 2), quint16(h / 2), sameSize);
    bindPlane(f, GL_TEXTURE2, m_textures[2]);
    uploadPlane(f, frame->vPlane, quint16(w / 2), quint16(h / 2), sameSize);
    bindPlane(f, GL_TEXTURE0, m_textures[0]);
    uploadPlane(f, frame->yPlane, w, h, sameSize);
    m_textureWidth = w;
    m_textureHeight = h;
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
}
