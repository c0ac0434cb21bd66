// Reading side of the recording store: the per-day index databases
// (YYYY-MM-DD/1/YYYY-MM-DD.db) that list media files and their time spans.
#pragma once

#include <QString>
#include <QVector>

namespace viewcell {

struct StoreEntry
{
    QString path;        // local media file path
    qint64 startMs = 0;  // camera time of the first frame, ms since the epoch
    qint64 endMs = 0;    // camera time of the last frame
    qint64 serial = 0;   // media serial, orders entries with equal starts
};

// Every media file listed by the day databases under folder (a local path or
// a file URL), in camera-time order. Databases are opened read-only, so a
// missing or half-written store is never created or changed here; unreadable
// databases and rows are skipped with a warning.
QVector<StoreEntry> readRecordingStore(const QString &folder);

}  // namespace viewcell
