/*
 * Shows video frames in a Qt Quick item from plain memory buffers. FrameSurface is set as the
 * source's videoSurface, copies each mapped RGB frame into a QImage and hands it to deliver, which
 * may run on the decoder's thread. deliver parks the newest image under a mutex, and takeFrame
 * moves it into m_image on the item's thread, refreshes the source and content rectangles and
 * schedules a repaint. updatePaintNode then uploads the image as a texture owned by a FrameNode
 * and draws it letterboxed inside the item.
 */
#include "softwarevideooutput.h"

#include "qmltypes.h"

#include <QAbstractVideoSurface>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QThread>
#include <QVideoSurfaceFormat>

#include <memory>

void registerSoftwareVideoOutputTypes()
{
    qmlRegisterType<SoftwareVideoOutput>("Tallyscope.system", 1, 0, "SoftwareVideoOutput");
}

namespace softwarevideo {

// Takes 32-bit RGB frames only, so that the source converts YUV for us.
class FrameSurface : public QAbstractVideoSurface
{
public:
    explicit FrameSurface(SoftwareVideoOutput *output) : QAbstractVideoSurface(output), m_output(output) {}

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        // Frames that carry handles are refused, so only buffers that can be mapped and copied
        // below arrive.
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32};
    }

    bool start(const QVideoSurfaceFormat &format) override
    {
        if (!isFormatSupported(format) || format.frameSize().isEmpty())
            return false;
        return QAbstractVideoSurface::start(format);
    }

    void stop() override
    {
        QAbstractVideoSurface::stop();
        // A null image tells the item to clear its picture; takeFrame keeps the last size.
        m_output->deliver(QImage());
    }

    bool present(const QVideoFrame &frame) override
    {
        if (!isActive())
            return false;
        QVideoFrame mapped(frame);
        if (!mapped.map(QAbstractVideoBuffer::ReadOnly)) {
            setError(ResourceError);
            return false;
        }
        // Anything other than ARGB32 is read as RGB32, the only other format offered.
        const QImage::Format format = mapped.pixelFormat() == QVideoFrame::Format_ARGB32
                                          ? QImage::Format_ARGB32
                                          : QImage::Format_RGB32;
        // The frame's memory belongs to the decoder: copy while it is mapped.
        const QImage image = QImage(mapped.bits(), mapped.width(), mapped.height(),
                                    mapped.bytesPerLine(), format)
                                 .copy();
        mapped.unmap();
        // The copy is handed over after unmap, so the item never refers to the decoder's memory.
        m_output->deliver(image);
        return true;
    }

private:
    SoftwareVideoOutput *m_output;
};

// The image node with the texture it shows; the texture goes with the node.
class FrameNode : public QSGNode
{
public:
    explicit FrameNode(QSGImageNode *image) : m_image(image) { appendChildNode(image); }
    ~FrameNode() override
    {
        removeChildNode(m_image);
        delete m_image;
    }
    QSGImageNode *image() const { return m_image; }
    // The new texture is set on the node before reset deletes the old one, so the node never
    // points at a freed texture.
    void setTexture(QSGTexture *texture)
    {
        m_image->setTexture(texture);
        m_texture.reset(texture);
    }

private:
    QSGImageNode *m_image;
    std::unique_ptr<QSGTexture> m_texture;
};

}  // namespace softwarevideo

using softwarevideo::FrameNode;
using softwarevideo::FrameSurface;

SoftwareVideoOutput::SoftwareVideoOutput(QQuickItem *parent)
    : QQuickItem(parent), m_surface(new FrameSurface(this))
{
    // Without ItemHasContents, Qt Quick never calls updatePaintNode.
    setFlag(ItemHasContents);
}

SoftwareVideoOutput::~SoftwareVideoOutput()
{
    // Detaches the source so it stops drawing into the surface, which is destroyed with this item
    // as its QObject child.
    releaseSource();
}

void SoftwareVideoOutput::releaseSource()
{
    // Let go of the source only if it still draws into this item: another
    // output may have taken it over meanwhile.
    if (m_source
        && m_source->property("videoSurface").value<QAbstractVideoSurface *>() == m_surface) {
        m_source->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface *>(nullptr));
    }
}

void SoftwareVideoOutput::setSource(QObject *source)
{
    if (source == m_source)
        return;
    releaseSource();
    // Stopping delivers a null image, so switching sources clears the picture.
    if (m_surface->isActive())
        m_surface->stop();
    m_source = source;
    // When setProperty fails, the source only gets a warning and is still stored and reported as
    // the new source.
    if (source
        && !source->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface *>(m_surface))) {
        qWarning() << "SoftwareVideoOutput: the source has no videoSurface property:" << source;
    }
    emit sourceChanged();
}

void SoftwareVideoOutput::deliver(const QImage &image)
{
    {
        QMutexLocker lock(&m_pendingMutex);
        // Only the newest frame is kept: frames delivered before takeFrame runs replace each
        // other, and the extra queued calls find m_pendingSet false and return.
        m_pending = image;
        m_pendingSet = true;
    }
    if (QThread::currentThread() == thread())
        takeFrame();
    else
        QMetaObject::invokeMethod(this, "takeFrame", Qt::QueuedConnection);
}

void SoftwareVideoOutput::takeFrame()
{
    {
        QMutexLocker lock(&m_pendingMutex);
        if (!m_pendingSet)
            return;
        m_image = std::move(m_pending);
        m_pending = QImage();
        m_pendingSet = false;
    }
    m_imageChanged = true;
    // A stopped surface empties the picture but keeps its size, so that the
    // overlay does not jump while the source restarts with a new format.
    if (!m_image.isNull()) {
        const QRectF sourceRect(QPointF(0, 0), QSizeF(m_image.size()));
        if (sourceRect != m_sourceRect) {
            m_sourceRect = sourceRect;
            emit sourceRectChanged();
            updateContentRect();
        }
    }
    // A null image still schedules a repaint, in which updatePaintNode drops the node.
    update();
}

void SoftwareVideoOutput::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    updateContentRect();
}

void SoftwareVideoOutput::updateContentRect()
{
    const QRectF bounds(0, 0, width(), height());
    QRectF rect = bounds;
    // Until the first frame tells the picture's size, the whole item.
    if (!m_sourceRect.isEmpty()) {
        QSizeF size = m_sourceRect.size();
        // Example: a 1920x1080 picture in an 800x600 item scales to 800x450, and centring moves it
        // to (0, 75).
        size.scale(bounds.size(), Qt::KeepAspectRatio);
        rect = QRectF(QPointF(0, 0), size);
        rect.moveCenter(bounds.center());
    }
    if (rect != m_contentRect) {
        m_contentRect = rect;
        emit contentRectChanged();
        update();
    }
}

QSGNode *SoftwareVideoOutput::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<FrameNode *>(oldNode);
    if (m_image.isNull() || m_contentRect.isEmpty()) {
        // Deleting the old node and returning nullptr takes the picture out of the scene until a
        // frame arrives.
        delete node;
        return nullptr;
    }
    if (!node) {
        QSGImageNode *image = window()->createImageNode();
        image->setFiltering(QSGTexture::Linear);
        node = new FrameNode(image);
        // A fresh node has no texture yet, so the current image is uploaded even when it has not
        // changed.
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_imageChanged = false;
    }
    node->image()->setRect(m_contentRect);
    node->image()->setSourceRect(m_sourceRect);
    return node;
}
