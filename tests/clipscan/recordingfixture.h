// Test fixtures: recordings made by countproof-samplegen at test time, and a
// complete read of a file through the Clipscan interface.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

struct ReadPacket
{
    uint32_t kind = 0;
    uint32_t seconds = 0;
    int32_t milliSecond = 0;
    int32_t timeZoneOffset = 0;
    int32_t dayLightSaving = 0;
    uint32_t size = 0;
    QByteArray text;  // metadata: the NUL-terminated text at buffer + payloadOffset

    qint64 ms() const { return qint64(seconds) * 1000 + milliSecond; }
};

struct ReadResult
{
    int32_t openStatus = 0;
    bool hasRules = false;
    QByteArray rules;
    QVector<ReadPacket> packets;
    int32_t endStatus = 0;  // the readPacket result that ended reading
    int nullPackets = 0;
    bool textOverrun = false;  // a metadata text without its NUL and 64 bytes after it inside size
};

// Path of the generator (env COUNTPROOF_SAMPLEGEN).
QString samplegenPath();

// Runs the generator with the given arguments; returns its exit code and
// stores its standard output.
int runSamplegen(const QStringList &arguments, QByteArray *output = nullptr);

// Opens `path` through Clipscan_InitialW and reads it to the end.
ReadResult readRecording(const QString &path);

// Rewrites a recording's timed-text metadata track as a timed-metadata
// ('mett') track; empty on failure.
QByteArray toTimedMetadataTrack(QByteArray bytes);
