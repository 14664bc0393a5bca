// The scene-graph node of a video surface: one textured quad drawn with the
// I420 material.
#ifndef KOVRA_SGVLCVIDEONODE_H
#define KOVRA_SGVLCVIDEONODE_H

#include <QSGGeometry>
#include <QSGGeometryNode>
#include <memory>

#include "QSGVlcVideoFrameMaterial.h"
#include "QmlAvI420Frame.h"

// Created, used and deleted on the scene graph's render thread.
class SGVlcVideoNode : public QSGGeometryNode {
public:
    SGVlcVideoNode();

    // The frame to upload before the next draw.
    void setFrame(std::shared_ptr<const QmlAvI420Frame> frame);
    // target in item coordinates, source in texture coordinates (0 to 1).
    void setRect(const QRectF& target, const QRectF& source);

private:
    QSGGeometry m_geometry;
    QSGVlcVideoFrameMaterial m_material;
};

#endif  // KOVRA_SGVLCVIDEONODE_H
