#pragma once

#include "videoimporter.h"

#include <QList>

// The same hour imported twice (the same file, a hard link, a copy) would add
// its counts up. Marks with `overlapsWith` every recording whose camera time
// range overlaps that of a recording of the same camera kept earlier in the
// list, and warns naming both files. Recordings of the same camera carry the
// same rules and time zone; different cameras may record at the same time.
// Recordings that follow each other, or meet at one frame, do not overlap.
// The timelines of a left-out record are dropped. Records with `error` take
// no part. `paths` (one per record) name the files in the warning.
void leaveOutOverlaps(QList<VideoImporter::Reply> &replies, const QStringList &paths);
