#pragma once

#include <QObject>
#include <QVariantList>

// Test-only singleton (module Countproof.Testing 1.0, FrameProbe): what
// FFmpeg's own prober says about a recording, to check the program against
// a reader other than ours.
class FrameProbe : public QObject
{
    Q_OBJECT

public:
    // The presentation times of the video frames, in ms after the first
    // frame, in presentation order, as `ffprobe` lists them; empty (with a
    // warning) when ffprobe fails.
    Q_INVOKABLE QVariantList frameOffsets(const QString &path) const;
};
