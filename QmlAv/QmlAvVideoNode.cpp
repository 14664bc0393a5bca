/*
 * Joins the four-vertex quad and the I420 material into one geometry node, and marks it dirty so
 * the renderer picks up changed frames and rectangles.
 */
#include "QmlAvVideoNode.h"

#include <utility>

QmlAvVideoNode::QmlAvVideoNode()
    : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4, 0, GL_UNSIGNED_SHORT) {
    // Members, so the node frees them with itself: no ownership flags.
    setGeometry(&m_geometry);
    setMaterial(&m_material);
}

void QmlAvVideoNode::setFrame(std::shared_ptr<const QmlAvI420Frame> frame) {
    m_material.setFrame(std::move(frame));
    // This tells the renderer that the material has a frame waiting to be uploaded.
    markDirty(QSGNode::DirtyMaterial);
}

void QmlAvVideoNode::setRect(const QRectF& target, const QRectF& source) {
    QSGGeometry::updateTexturedRectGeometry(&m_geometry, target, source);
    markDirty(QSGNode::DirtyGeometry);
}
