/*
 * Writes the playback component's per-day SQLite index, one media file per call.
 * writeRecordingIndex picks the local day of the start second, makes that day's folder, fills a
 * Row and opens a new, uniquely named QSQLITE connection. writeRows then opens the day file, makes
 * sure both tables exist through createTables, inserts one mediafilediskmap row and one
 * timeinterval row, and closes the database on every path. clearRecordingFolder deletes the day
 * files so an import can start from an empty store. Calls share nothing but the counter behind
 * connection names.
 */
#include "recordingindex.h"

#include "shell.h"

#include <recordingstorelayout.h>

#include <QAtomicInteger>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace RecordingIndex {

namespace {

// Columns that the inserts below do not name, such as filesize or storageid, are left NULL in
// every row this code writes.
const char CreateMediaFileDiskMap[] =
    "CREATE TABLE IF NOT EXISTS mediafilediskmap(mfserial INTEGER PRIMARY KEY  AUTOINCREMENT, "
    "intervalserial NUMERIC, pathname TEXT, startrecordtime NUMERIC, startrecordtimemsec NUMERIC, "
    "endrecordtime NUMERIC, endrecordtimemsec NUMERIC, s_startrecordtime NUMERIC, "
    "s_endrecordtime NUMERIC, startcameratime NUMERIC, startcameratimemsec NUMERIC, "
    "endcameratime NUMERIC, endcameratimemsec NUMERIC, filesize NUMERIC, diskfilesize NUMERIC, "
    "locationid NUMERIC, storageid NUMERIC, metahash BLOB, protectiontime NUMERIC, "
    "recgroupid NUMERIC);";

const char CreateTimeInterval[] =
    "CREATE TABLE IF NOT EXISTS timeinterval(intervalserial INTEGER PRIMARY KEY  AUTOINCREMENT, "
    "startrecordtime NUMERIC, startrecordtimemsec NUMERIC, endrecordtime NUMERIC, "
    "endrecordtimemsec NUMERIC, recordtimezone NUMERIC, recorddlsaving NUMERIC, "
    "startcameratime NUMERIC, startcameratimemsec NUMERIC, endcameratime NUMERIC, "
    "endcameratimemsec NUMERIC, cameratimezone NUMERIC, cameradlsaving NUMERIC, locationid "
    "NUMERIC, isrecording NUMERIC, recordtimeadjust NUMERIC, cameratimeadjust NUMERIC, "
    "s_startrecordtime NUMERIC, s_endrecordtime NUMERIC, recgroupid NUMERIC, name TEXT, status "
    "NUMERIC, meta TEXT, protectedid TEXT);";

// The camera-time columns reuse the record-time placeholders, so each row stores the same start
// and end in both pairs. SQLite matches table and column names without regard to case, so
// MediaFileDiskMap is the mediafilediskmap table created above. OR REPLACE means a second write
// with the same MFSerial overwrites the first row.
const char InsertMediaFile[] =
    "INSERT OR REPLACE INTO MediaFileDiskMap(MFSerial, IntervalSerial, PathName, "
    "StartRecordTime, StartRecordTimeMSec, EndRecordTime, EndRecordTimeMSec, StartCameraTime, "
    "StartCameraTimeMSec, EndCameraTime, EndCameraTimeMSec) VALUES(:MFSerial, :IntervalSerial, "
    ":PathName, :StartRecordTime, :StartRecordTimeMSec, :EndRecordTime, :EndRecordTimeMSec, "
    ":StartRecordTime, :StartRecordTimeMSec, :EndRecordTime, :EndRecordTimeMSec)";

// The zone code and the saving value also go into both the record and the camera columns; a
// repeated IntervalSerial replaces the earlier row.
const char InsertTimeInterval[] =
    "INSERT OR REPLACE INTO TimeInterval(IntervalSerial, StartRecordTime, StartRecordTimeMSec, "
    "EndRecordTime, EndRecordTimeMSec, RecordTimeZone, RecordDLSaving, StartCameraTime, "
    "StartCameraTimeMSec, EndCameraTime, EndCameraTimeMSec, CameraTimeZone, CameraDLSaving) "
    "VALUES(:IntervalSerial, :StartRecordTime , :StartRecordTimeMSec, :EndRecordTime, "
    ":EndRecordTimeMSec,  :OffsetSeconds, :Saving,:StartRecordTime , :StartRecordTimeMSec, "
    ":EndRecordTime, :EndRecordTimeMSec, :OffsetSeconds, :Saving)";

// One media file's values, already converted to the stored form: zone holds zoneCode's result and
// saving holds the negated daylight-saving value.
struct Row
{
    int mediaSerial;
    int intervalSerial;
    QString pathName;
    qint64 startSeconds;
    int startMilliSecond;
    qint64 endSeconds;
    int endMilliSecond;
    int zone;
    int saving;
};

void logSqlError(const QSqlError &error)
{
    qDebug().noquote() << QStringLiteral("SQL error:  ") + error.text();
}

// Both insert statements use these four time names, so one helper serves both prepares.
void bindTimes(QSqlQuery &query, const Row &row)
{
    query.bindValue(QStringLiteral(":StartRecordTime"), row.startSeconds);
    query.bindValue(QStringLiteral(":StartRecordTimeMSec"), row.startMilliSecond);
    query.bindValue(QStringLiteral(":EndRecordTime"), row.endSeconds);
    query.bindValue(QStringLiteral(":EndRecordTimeMSec"), row.endMilliSecond);
}

// Opening a SQLite file that does not exist yet creates it. If the interval insert fails, the
// media-file row is already written and the call returns false.
bool writeRows(QSqlDatabase &database, const Row &row)
{
    if (!database.open()) {
        qDebug().noquote() << QStringLiteral("Database Error: ") + database.lastError().text();
        return false;
    }
    // The store is scratch, rebuilt by every import: waiting for the disk
    // after each statement would cost more than reading the videos.
    QSqlQuery(database).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // CREATE TABLE IF NOT EXISTS lets every call on the same day file run this again without harm.
    if (!createTables(database)) {
        database.close();
        return false;
    }

    QSqlQuery query(database);
    query.prepare(QLatin1String(InsertMediaFile));
    query.bindValue(QStringLiteral(":MFSerial"), row.mediaSerial);
    query.bindValue(QStringLiteral(":IntervalSerial"), row.intervalSerial);
    query.bindValue(QStringLiteral(":PathName"), row.pathName);
    bindTimes(query, row);
    if (!query.exec()) {
        logSqlError(query.lastError());
        query.finish();
        database.close();
        return false;
    }

    // prepare replaces the first statement and its bindings, so all of the second statement's
    // values are bound again here.
    query.prepare(QLatin1String(InsertTimeInterval));
    query.bindValue(QStringLiteral(":IntervalSerial"), row.intervalSerial);
    bindTimes(query, row);
    query.bindValue(QStringLiteral(":OffsetSeconds"), row.zone);
    query.bindValue(QStringLiteral(":Saving"), row.saving);
    const bool ok = query.exec();
    if (!ok)
        logSqlError(query.lastError());
    query.finish();
    database.close();
    return ok;
}

// Connection names must be unique per process while a connection exists.
QString newConnectionName()
{
    // fetchAndAddRelaxed returns the value held before the increment, so the first name ends in 0
    // and concurrent callers never get the same number.
    static QAtomicInteger<quint64> next;
    return QStringLiteral("countproof-recordingindex-%1").arg(next.fetchAndAddRelaxed(1));
}

} // namespace

// Example: +3600 s is 4 quarter hours, giving 44; -18000 s gives 48 + 20 = 68; +1000 s gives 1000
// / 900 = 1, so 47.
int zoneCode(int timeZoneOffset)
{
    // C++ division truncates toward zero, as the format wants.
    return 48 - timeZoneOffset / 900;
}

void clearRecordingFolder(const QString &recordingFolder)
{
    // The pattern is compiled once. Only the file's base name is tested, so a ".db" file whose
    // name does not match stays.
    static const QRegularExpression dayFile(RecordingStoreLayout::dayFileNamePattern());
    for (const QString &path : Shell::find(recordingFolder, QStringLiteral("*.db"))) {
        if (dayFile.match(Shell::basename(path)).hasMatch())
            Shell::rm(path);
    }
}

bool writeRecordingIndex(const QString &recordingFolder, const QString &mediaPath,
                         int mediaSerial, qint64 startSeconds, int startMilliSecond,
                         qint64 endSeconds, int endMilliSecond, int timeZoneOffset,
                         int dayLightSaving, int intervalSerial)
{
    // The day is the local date of the start second: a file that runs past
    // midnight is listed under its first day only.
    const QString day =
        RecordingStoreLayout::dayName(QDateTime::fromMSecsSinceEpoch(startSeconds * 1000).date());
    // The day file lives under the day's own folder inside the recording folder, as
    // RecordingStoreLayout lays it out.
    const QString folder =
        Shell::realpathJoin(recordingFolder, RecordingStoreLayout::dayFolder(day));
    qDebug().noquote() << "Creating" << folder;
    // With "-p", parent folders are made as needed and a folder that already exists is accepted.
    Shell::mkdir(QStringLiteral("-p"), folder);

    // The path is stored with native separators, so on Windows it holds backslashes. A
    // daylight-saving value of 1 is stored as -1.
    const Row row{mediaSerial,
                  intervalSerial,
                  QDir::toNativeSeparators(Shell::realpathStrip(mediaPath)),
                  startSeconds,
                  startMilliSecond,
                  endSeconds,
                  endMilliSecond,
                  zoneCode(timeZoneOffset),
                  -dayLightSaving};

    const QString connection = newConnectionName();
    bool ok = false;
    {
        // The handle exists only inside this block, so it is destroyed before removeDatabase runs
        // below.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(Shell::realpathJoin(folder, RecordingStoreLayout::dayFileName(day)));
        ok = writeRows(database, row);
    }
    // Only once every handle of the connection is gone.
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool createTables(QSqlDatabase &database)
{
    QSqlQuery query(database);
    for (const char *statement : {CreateMediaFileDiskMap, CreateTimeInterval}) {
        if (!query.exec(QLatin1String(statement))) {
            logSqlError(query.lastError());
            return false;
        }
    }
    return true;
}

} // namespace RecordingIndex
