// The visible picture of a player (QML type AvVideoSurface): registers with
// its video source, keeps the newest frame given on the GUI thread and draws
// it through the scene graph as three textures converted to RGB by a shader.
#ifndef KOVRA_QMLAVVIDEOSURFACE_H
#define KOVRA_QMLAVVIDEOSURFACE_H

#include <QPointer>
#include <QQuickItem>
#include <memory>

#include "QmlAvI420Frame.h"
#include "QmlAvPictureShape.h"
#include "QmlAvVideoSource.h"

class QmlAvVideoSurface : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(QmlAvVideoSource* source READ source WRITE setSource NOTIFY sourceChanged)

public:
    enum FillMode {
        Stretch = 0,
        PreserveAspectFit = 1,
        PreserveAspectCrop = 2,
    };
    Q_ENUM(FillMode)

    explicit QmlAvVideoSurface(QQuickItem* parent = nullptr);
    ~QmlAvVideoSurface() override;

    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);

    QmlAvVideoSource* source() const { return m_source.data(); }
    void setSource(QmlAvVideoSource* source);

    // The frame given last; empty before the first and after an empty one.
    std::shared_ptr<const QmlAvI420Frame> currentFrame() const { return m_frame; }

    // GUI thread. The shape the frames that follow are shown with; while it
    // is unknown the frame's own size gives the aspect ratio. The video
    // output reads it from libVLC on the GUI thread and hands it over before
    // each frame, so a player has nothing to feed here.
    void setPictureShape(const QmlAvPictureShape& shape);
    QmlAvPictureShape pictureShape() const { return m_pictureShape; }

public slots:
    // GUI thread: keeps the frame (also an empty one) and schedules a repaint.
    void presentFrame(std::shared_ptr<const QmlAvI420Frame> frame);

signals:
    void sourceChanged();
    void fillModeChanged(QmlAvVideoSurface::FillMode mode);

protected:
    // Render thread, while the GUI thread waits in the synchronisation.
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    FillMode m_fillMode = PreserveAspectFit;
    QPointer<QmlAvVideoSource> m_source;
    bool m_newFrame = false;  // m_frame changed since the last scene-graph update
    std::shared_ptr<const QmlAvI420Frame> m_frame;
    QmlAvPictureShape m_pictureShape;
};

#endif  // KOVRA_QMLAVVIDEOSURFACE_H
