#pragma once

#include <QString>

class QSqlDatabase;

// The recording store that the playback component reads: under the recording
// folder one "YYYY-MM-DD/1/YYYY-MM-DD.db" SQLite index per local day, listing
// media files (mediafilediskmap) and the intervals they cover (timeinterval).
// The tables, columns and values are a file format fixed by that component.
namespace RecordingIndex {

// Removes every day index file ("YYYY-MM-DD.db") at any depth below
// `recordingFolder`; other files and all folders stay.
void clearRecordingFolder(const QString &recordingFolder);

// Writes one media file's rows into the index of the local day of its start
// second. `mediaPath` may be a file URL or a local path. Each call uses a
// connection of its own, so writes from different threads do not collide.
bool writeRecordingIndex(const QString &recordingFolder, const QString &mediaPath,
                         int mediaSerial, qint64 startSeconds, int startMilliSecond,
                         qint64 endSeconds, int endMilliSecond, int timeZoneOffset,
                         int dayLightSaving, int intervalSerial);

// Creates both tables if missing; false (with the SQL error logged) on the
// first failure.
bool createTables(QSqlDatabase &database);

// Code of a camera time-zone offset (seconds): 48 minus whole quarter hours.
int zoneCode(int timeZoneOffset);

} // namespace RecordingIndex
