#include "storefixture.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

bool makeRecording(const QString &path, qint64 startMs, int seconds, int fps, const QString &size,
                   const QStringList &extra, Recording *out, QString *error)
{
    const QString samplegen = qEnvironmentVariable("COUNTPROOF_SAMPLEGEN");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString start =
        QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODateWithMs);
    process.start(samplegen, QStringList{"--out", path, "--start", start, "--duration",
                                         QString::number(seconds), "--fps", QString::number(fps),
                                         "--size", size, "--preset", "ultrafast"}
                                 + extra);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = samplegen + ": " + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    out->path = path;
    out->startMs = startMs;
    out->fps = fps;
    out->frames = seconds * fps;
    return true;
}

bool addToStore(const QString &folder, const QString &mediaPath, int serial, qint64 startMs,
                qint64 endMs)
{
    const QString day = QDateTime::fromMSecsSinceEpoch(startMs).date().toString(Qt::ISODate);
    const QString dayFolder = folder + "/" + day + "/1";
    QDir().mkpath(dayFolder);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "storefixture");
        db.setDatabaseName(dayFolder + "/" + day + ".db");
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec("CREATE TABLE IF NOT EXISTS mediafilediskmap(mfserial INTEGER PRIMARY KEY  "
                        "AUTOINCREMENT, intervalserial NUMERIC, pathname TEXT, startrecordtime "
                        "NUMERIC, startrecordtimemsec NUMERIC, endrecordtime NUMERIC, "
                        "endrecordtimemsec NUMERIC, s_startrecordtime NUMERIC, s_endrecordtime "
                        "NUMERIC, startcameratime NUMERIC, startcameratimemsec NUMERIC, "
                        "endcameratime NUMERIC, endcameratimemsec NUMERIC, filesize NUMERIC, "
                        "diskfilesize NUMERIC, locationid NUMERIC, storageid NUMERIC, metahash "
                        "BLOB, protectiontime NUMERIC, recgroupid NUMERIC);")
                 && q.exec("CREATE TABLE IF NOT EXISTS timeinterval(intervalserial INTEGER PRIMARY "
                           "KEY  AUTOINCREMENT, startrecordtime NUMERIC, startrecordtimemsec "
                           "NUMERIC, endrecordtime NUMERIC, endrecordtimemsec NUMERIC, "
                           "recordtimezone NUMERIC, recorddlsaving NUMERIC, startcameratime "
                           "NUMERIC, startcameratimemsec NUMERIC, endcameratime NUMERIC, "
                           "endcameratimemsec NUMERIC, cameratimezone NUMERIC, cameradlsaving "
                           "NUMERIC, locationid NUMERIC, isrecording NUMERIC, recordtimeadjust "
                           "NUMERIC, cameratimeadjust NUMERIC, s_startrecordtime NUMERIC, "
                           "s_endrecordtime NUMERIC, recgroupid NUMERIC, name TEXT, status "
                           "NUMERIC, meta TEXT, protectedid TEXT);");
            ok = ok
                 && q.prepare("INSERT OR REPLACE INTO MediaFileDiskMap(MFSerial, IntervalSerial, "
                              "PathName, StartRecordTime, StartRecordTimeMSec, EndRecordTime, "
                              "EndRecordTimeMSec, StartCameraTime, StartCameraTimeMSec, "
                              "EndCameraTime, EndCameraTimeMSec) VALUES(:s, :s, :p, :a, :b, :c, "
                              ":d, :a, :b, :c, :d)");
            q.bindValue(":s", serial);
            q.bindValue(":p", QDir::toNativeSeparators(mediaPath));
            q.bindValue(":a", startMs / 1000);
            q.bindValue(":b", int(startMs % 1000));
            q.bindValue(":c", endMs / 1000);
            q.bindValue(":d", int(endMs % 1000));
            ok = ok && q.exec();
            ok = ok
                 && q.prepare("INSERT OR REPLACE INTO TimeInterval(IntervalSerial, StartRecordTime, "
                              "StartRecordTimeMSec, EndRecordTime, EndRecordTimeMSec, "
                              "RecordTimeZone, RecordDLSaving, StartCameraTime, "
                              "StartCameraTimeMSec, EndCameraTime, EndCameraTimeMSec, "
                              "CameraTimeZone, CameraDLSaving) VALUES(:s, :a, :b, :c, :d, 48, 0, "
                              ":a, :b, :c, :d, 48, 0)");
            q.bindValue(":s", serial);
            q.bindValue(":a", startMs / 1000);
            q.bindValue(":b", int(startMs % 1000));
            q.bindValue(":c", endMs / 1000);
            q.bindValue(":d", int(endMs % 1000));
            ok = ok && q.exec();
            if (!ok)
                qWarning() << "store fixture:" << q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("storefixture");
    return ok;
}
