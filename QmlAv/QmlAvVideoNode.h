// The scene-graph node of a video surface: one textured quad drawn with the
// I420 material.
#ifndef KOVRA_QMLAVVIDEONODE_H
#define KOVRA_QMLAVVIDEONODE_H

#include <QSGGeometry>
#include <QSGGeometryNode>
#include <memory>

#include "QmlAvI420Frame.h"
#include "QmlAvVideoFrameMaterial.h"

// Created, used and deleted on the scene graph's render thread.
class QmlAvVideoNode : public QSGGeometryNode {
public:
    QmlAvVideoNode();

    // The frame to upload before the next draw.
    void setFrame(std::shared_ptr<const QmlAvI420Frame> frame);
    // target in item coordinates, source in texture coordinates (0 to 1).
    void setRect(const QRectF& target, const QRectF& source);

private:
    QSGGeometry m_geometry;
    QmlAvVideoFrameMaterial m_material;
};

#endif  // KOVRA_QMLAVVIDEONODE_H
