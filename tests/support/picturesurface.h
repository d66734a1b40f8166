#pragma once

// A video surface that remembers what each frame shows: a moving picture is one whose
// frames differ. For tests and benchmarks that read the frames at a viewer.
#include <QAbstractVideoSurface>
#include <QCryptographicHash>
#include <QSet>
#include <QVideoFrame>

#include <functional>

class PictureSurface : public QAbstractVideoSurface
{
public:
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return type == QAbstractVideoBuffer::NoHandle
            ? QList<QVideoFrame::PixelFormat> { QVideoFrame::Format_YUV420P } : QList<QVideoFrame::PixelFormat> {};
    }
    bool present(const QVideoFrame &source) override
    {
        QVideoFrame frame(source);
        if (frame.map(QAbstractVideoBuffer::ReadOnly)) {
            pictures.insert(QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char *>(frame.bits()),
                                                                             frame.mappedBytes()), QCryptographicHash::Md5));
            frame.unmap();
        }
        if (frames++ == 0 && firstFrame)
            firstFrame();
        return true;
    }

    QSet<QByteArray> pictures;
    int frames = 0;
    std::function<void()> firstFrame;
};
