// The material of a video node: uploads the three planes of an I420 frame as
// three single-channel textures, which its shader turns into RGB.
#ifndef KOVRA_QMLAVVIDEOFRAMEMATERIAL_H
#define KOVRA_QMLAVVIDEOFRAMEMATERIAL_H

#include <QtGui/qopengl.h>

#include <QOpenGLContext>
#include <QPointer>
#include <QSGMaterial>
#include <memory>

#include "QmlAvI420Frame.h"

// Render thread only, like every scene-graph material.
class QmlAvVideoFrameMaterial : public QSGMaterial {
public:
    QmlAvVideoFrameMaterial();
    ~QmlAvVideoFrameMaterial() override;

    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader() const override;
    int compare(const QSGMaterial* other) const override;

    // Keeps the frame until the next bindPlanes uploads it.
    void setFrame(std::shared_ptr<const QmlAvI420Frame> frame);
    // With the scene graph's context current: uploads a waiting frame and
    // binds the Y, U and V textures to units 0, 1 and 2 (0 left active).
    void bindPlanes();

private:
    std::shared_ptr<const QmlAvI420Frame> m_frame;  // waiting for upload
    GLuint m_textures[3] = {0, 0, 0};               // Y, U, V
    // The frame size the textures' storage was made for; 0 before the first
    // upload.
    quint16 m_textureWidth = 0;
    quint16 m_textureHeight = 0;
    // The contexts that can see the textures; names are only meaningful
    // there, so they are deleted only while one of them is current.
    QPointer<QOpenGLContextGroup> m_textureGroup;
};

#endif  // KOVRA_QMLAVVIDEOFRAMEMATERIAL_H
