// Fixtures of the playback tests: recordings made by countproof-samplegen at
// test time, and a recording store listing them, written as an import does.
#pragma once

#include <QString>
#include <QStringList>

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
