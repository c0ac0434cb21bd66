// Fixtures of the playback tests: recordings made by countproof-samplegen at
// test time, and a recording store listing them, written as an import does.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

struct Recording
{
    QString path;
    qint64 startMs = 0;  // camera time of the first frame
    int frames = 0;
    int fps = 0;

    qint64 frameMs(int i) const { return startMs + qint64(i) * 1000 / fps; }
    qint64 endMs() const { return frameMs(frames - 1); }
};

// Writes a recording of `seconds` at `fps` starting at startMs (UTC); false
// (with the generator's output in *error) when the generator fails.
bool makeRecording(const QString &path, qint64 startMs, int seconds, int fps, const QString &size,
                   const QStringList &extra, Recording *out, QString *error);

// Adds one file's rows to the store under folder through the import's own
// store writer.
bool addToStore(const QString &folder, const QString &mediaPath, int serial, qint64 startMs,
                qint64 endMs);

// Known colours of the generator's empty room, at points of a 640x480
// picture: the wall across the middle, the top of the cabinet in the
// upper-left corner, light floor tiles above the wall.
struct RoomPoint
{
    QPoint at;
    QRgb colour;
    int tolerance;
};
QVector<RoomPoint> emptyRoomPoints();
