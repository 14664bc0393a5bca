/*
 * Supplies the video material's GLSL program and fills its uniforms before each draw: initialize
 * looks up the uniform locations once, and updateState sets them, points the three samplers at
 * texture units 0 to 2 and has the material bind its planes to those same units.
 */
#include "QmlAvVideoFrameMaterialShader.h"

#include <QMatrix4x4>
#include <QOpenGLShaderProgram>

#include "QmlAvVideoFrameMaterial.h"

namespace {

// Rows as written; the shader multiplies the row vector (y, u, v, 1) by it.
const QMatrix4x4& rgbMatrix() {
    // Gives R = 1.164y + 1.596v, G = 1.164y - 0.391u - 0.813v and B = 1.164y + 2.018u after the
    // offsets. For example, Y = 235/255 ≈ 0.922 becomes 0.922 - 0.0625 ≈ 0.859, and 0.859 × 1.164
    // ≈ 1.0, which is full white.
    static const QMatrix4x4 matrix(1.164f, 1.164f, 1.164f, 0.0f,  //
                                   0.0f, -0.391f, 2.018f, 0.0f,   //
                                   1.596f, -0.813f, 0.0f, 0.0f,   //
                                   0.0f, 0.0f, 0.0f, 1.0f);
    return matrix;
}

}  // namespace

// The sampler units here must match the units that bindPlanes uses. The old material is ignored,
// because the planes are bound again on every call.
void QmlAvVideoFrameMaterialShader::updateState(const RenderState& state, QSGMaterial* newMaterial,
                                                QSGMaterial*) {
    QOpenGLShaderProgram* p = program();
    if (state.isOpacityDirty()) p->setUniformValue(m_opacityLocation, state.opacity());
    if (state.isMatrixDirty()) p->setUniformValue(m_matrixLocation, state.combinedMatrix());
    p->setUniformValue(m_rgbMatrixLocation, rgbMatrix());
    p->setUniformValue(m_yPlaneTexLocation, 0);
    p->setUniformValue(m_uPlaneTexLocation, 1);
    p->setUniformValue(m_vPlaneTexLocation, 2);
    static_cast<QmlAvVideoFrameMaterial*>(newMaterial)->bindPlanes();
}

char const* const* QmlAvVideoFrameMaterialShader::attributeNames() const {
    // The position in this list is the attribute index: a_vertex and a_texCoord match the position
    // and texture-coordinate attributes of the node's TexturedPoint2D geometry, and the nullptr
    // ends the list.
    static const char* const names[] = {"a_vertex", "a_texCoord", nullptr};
    return names;
}

void QmlAvVideoFrameMaterialShader::initialize() {
    QOpenGLShaderProgram* p = program();
    // A uniform the linker dropped gives -1, which OpenGL ignores when the value is set.
    m_matrixLocation = p->uniformLocation("matrix");
    m_rgbMatrixLocation = p->uniformLocation("rgbMatrix");
    m_opacityLocation = p->uniformLocation("opacity");
    m_yPlaneTexLocation = p->uniformLocation("yPlaneTex");
    m_uPlaneTexLocation = p->uniformLocation("uPlaneTex");
    m_vPlaneTexLocation = p->uniformLocation("vPlaneTex");
}

const char* QmlAvVideoFrameMaterialShader::vertexShader() const {
    return "uniform highp mat4 matrix;"
           "attribute highp vec4 a_vertex;"
           "attribute highp vec2 a_texCoord;"
           "varying highp vec2 v_texCoord;"
           "void main() {"
           "    v_texCoord = a_texCoord;"
           "    gl_Position = matrix * a_vertex;"
           "}";
}

// The textures have a single channel, so each sampler reads its .r component. Because alpha comes
// out as 1 and the whole colour is then scaled by opacity, the result is premultiplied by opacity.
const char* QmlAvVideoFrameMaterialShader::fragmentShader() const {
    return "uniform mediump mat4 rgbMatrix;"
           "uniform lowp float opacity;"
           "uniform sampler2D yPlaneTex;"
           "uniform sampler2D uPlaneTex;"
           "uniform sampler2D vPlaneTex;"
           "varying highp vec2 v_texCoord;"
           "void main() {"
           "    mediump float y = texture2D( yPlaneTex, v_texCoord ).r;"
           "    mediump float u = texture2D( uPlaneTex, v_texCoord ).r;"
           "    mediump float v = texture2D( vPlaneTex, v_texCoord ).r;"
           "    gl_FragColor = vec4( y - .0625, u - .5, v - .5, 1. ) * rgbMatrix * opacity;"
           "}";
}
