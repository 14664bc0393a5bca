#include "QmlAvVideoSurface.h"

#include <utility>

#include "QmlAvFillGeometry.h"
#include "QmlAvVideoNode.h"

QmlAvVideoSurface::QmlAvVideoSurface(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(QQuickItem::ItemHasContents);
}

QmlAvVideoSurface::~QmlAvVideoSurface() {
    // The source's output keeps a plain pointer to this surface.
    setSource(nullptr);
    m_frame.reset();
}

void QmlAvVideoSurface::setFillMode(FillMode mode) {
    if (mode == m_fillMode) return;
    m_fillMode = mode;
    update();
    emit fillModeChanged(mode);
}

void QmlAvVideoSurface::setSource(QmlAvVideoSource* source) {
    QmlAvVideoSource* current = m_source.data();
    if (source == current) return;
    if (current) current->detachSurface(this);
    m_source = source;
    if (source) source->attachSurface(this);
    emit sourceChanged();
}

void QmlAvVideoSurface::setPictureShape(const QmlAvPictureShape& shape) {
    if (shape == m_pictureShape) return;
    m_pictureShape = shape;
    update();
}

void QmlAvVideoSurface::presentFrame(std::shared_ptr<const QmlAvI420Frame> frame) {
    m_frame = std::move(frame);
    m_newFrame = true;
    update();
}

QSGNode* QmlAvVideoSurface::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* node = static_cast<QmlAvVideoNode*>(oldNode);
    if (!m_frame) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QmlAvVideoNode;
        // A new node starts with empty textures: it needs the current frame
        // even when that is not new, or a paused picture would turn green
        // whenever the scene graph rebuilds the node.
        m_newFrame = true;
    }

    double aspectRatio = m_pictureShape.aspectRatio();
    if (!(aspectRatio > 0) && m_frame->height != 0) {
        aspectRatio = double(m_frame->width) / double(m_frame->height);
    }
    const QmlAvFillGeometry g = fillGeometry(m_fillMode, QSizeF(width(), height()), aspectRatio);

    if (m_newFrame) {
        node->setFrame(m_frame);
        m_newFrame = false;
    }
    node->setRect(g.target, g.source);
    return node;
}
