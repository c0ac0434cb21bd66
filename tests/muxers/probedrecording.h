// A recording as ffprobe reads it, and what the import and the playback cell
// must make of it: camera times computed from the stored presentation times
// and time bases that ffprobe reports, independently of the reader.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

struct ProbedPacket
{
    int stream = -1;
    qint64 pts = 0;
    qint64 dts = 0;
    qint64 pos = -1;
    QByteArray data;
};

struct ProbedSample
{
    double exactMs = 0;   // presentation time since the earliest sample, exact
    qint64 cameraMs = 0;  // clock + that, rounded down
    qint64 pos = -1;
    QJsonObject json;
};

struct ProbedFrame
{
    double exactMs = 0;
    qint64 cameraMs = 0;
    qint64 pos = -1;
};

struct CountingRecord
{
    QString rule;
    qint64 timestamp = 0;
    int in = 0;
    int out = 0;
    bool operator==(const CountingRecord &o) const
    {
        return rule == o.rule && timestamp == o.timestamp && in == o.in && out == o.out;
    }
};

struct ProbedRecording
{
    QVector<ProbedFrame> frames;     // in decode order
    QVector<ProbedSample> samples;   // metadata samples with text, in file order
    qint64 lastDecodedPts = 0;       // video: the last packet in decode order
    qint64 largestPts = 0;           // video: the largest presentation time
    double frameMs = 0;              // video: the usual distance between frames

    // Frames kept when reading stops at file offset `end` (-1: all).
    ProbedRecording keptBefore(qint64 end) const;
    qint64 startMs() const;
    qint64 endMs() const;
    // The sample of each frame, in presentation order: the first sample less
    // than half a frame from it, else the latest one before it.
    QVector<const ProbedSample *> samplePerFrame() const;
    // Every counting entry of a sample that belongs to the recording (not
    // more than half a frame outside it), at its camera time, moved to the
    // first or last frame's time when it lies just outside.
    QVector<CountingRecord> countingRecords() const;
};

// Runs ffprobe on path; clockMs is the camera time of presentation time 0.
bool probeRecording(const QString &path, qint64 clockMs, ProbedRecording *out, QString *error);

// Runs a program to its end; false (with its output in *error) unless it
// exits with status 0.
bool runTool(const QString &program, const QStringList &arguments, QString *error);

// Adds boxes (4-byte type + payload) to moov/udta of an ISO media file
// wherever its movie box lies, moving the sample offsets of chunks and
// fragments behind it; a fragment index (mfra) is dropped.
bool addUserDataAnywhere(const QString &path, const QByteArray &boxes, QString *error);
