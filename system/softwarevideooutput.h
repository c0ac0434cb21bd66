#pragma once

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>

class SoftwareVideoOutput;

namespace softwarevideo {
class FrameSurface;
}

// QML type `SoftwareVideoOutput`: the picture of a video source (an object
// with a `videoSurface` property, like the playback cell) drawn with any
// scene-graph backend. QtMultimedia's VideoOutput draws with OpenGL materials
// only, so under the software renderer it stays empty; this item asks for
// 32-bit RGB frames and shows each as a plain image node, fitted into the
// item with its aspect kept.
class SoftwareVideoOutput : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
    // The picture's rectangle in item coordinates.
    Q_PROPERTY(QRectF contentRect READ contentRect NOTIFY contentRectChanged)
    // The picture's rectangle in frame pixels.
    Q_PROPERTY(QRectF sourceRect READ sourceRect NOTIFY sourceRectChanged)

public:
    explicit SoftwareVideoOutput(QQuickItem *parent = nullptr);
    ~SoftwareVideoOutput() override;

    QObject *source() const { return m_source; }
    void setSource(QObject *source);
    QRectF contentRect() const { return m_contentRect; }
    QRectF sourceRect() const { return m_sourceRect; }

signals:
    void sourceChanged();
    void contentRectChanged();
    void sourceRectChanged();

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    friend class softwarevideo::FrameSurface;
    // Called by the surface from whatever thread presents; hands the frame to
    // the item's thread.
    void deliver(const QImage &image);
    Q_INVOKABLE void takeFrame();
    void updateContentRect();
    void releaseSource();

    QPointer<QObject> m_source;
    softwarevideo::FrameSurface *m_surface = nullptr;
    QRectF m_contentRect;
    QRectF m_sourceRect;

    QMutex m_pendingMutex;
    QImage m_pending;
    bool m_pendingSet = false;

    QImage m_image;         // the frame shown; read by the render thread while the GUI thread is blocked
    bool m_imageChanged = false;
};
