#pragma once

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>

// Decodes single pictures out of camera recordings by camera time, with
// libavcodec through the recording demuxer, as the playback cell does. Used
// off the GUI thread; one grabber belongs to one thread.
class FrameGrabber
{
public:
    struct Request
    {
        QString path;       // the recording that holds the moment
        qint64 cameraMs = 0;
        int index = 0;      // the caller's own number for the answer
    };

    // The first picture at or after each request's camera time (the file's
    // last one for a time past its end), scaled to `width` pixels wide.
    // `done` is called once per request, in ascending camera time per file;
    // a file that cannot be decoded answers its requests with a null image.
    // `cancelled` is asked between pictures.
    static void grab(QVector<Request> requests, int width,
                     const std::function<void(int index, const QImage &picture)> &done,
                     const std::function<bool()> &cancelled);
};
