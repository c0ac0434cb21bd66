/*
 * Scans the store folder for day folders whose names match the layout's pattern and reads each
 * day's database into StoreEntry rows. It then sorts all rows together by start time, with serial
 * breaking ties. Every database is opened through its own temporary, read-only connection, which
 * is removed again after the read.
 */
#include "recordingstore.h"

#include <recordingstorelayout.h>

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtDebug>

#include <algorithm>

namespace viewcell {

namespace {

QString localPath(const QString &pathOrUrl)
{
    // File URLs become local paths. Anything else is taken as a path and only has its separators
    // turned into forward slashes.
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(pathOrUrl).toLocalFile();
    return QDir::fromNativeSeparators(pathOrUrl);
}

qint64 millis(const QVariant &seconds, const QVariant &msec)
{
    // Joins the whole-second and millisecond columns: 12 seconds and 345 ms give 12345.
    return seconds.toLongLong() * 1000 + msec.toLongLong();
}

void readDayDatabase(const QString &file, QVector<StoreEntry> *entries)
{
    // A private connection per read: the store writer uses the default one.
    static QAtomicInt counter;
    // The counter gives every read a unique connection name, even across threads. The inner block
    // ends db's lifetime before removeDatabase, so the connection is no longer in use when it is
    // removed.
    const QString name = QStringLiteral("viewcell-store-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            qWarning().noquote() << "ViewCell: cannot open" << file << db.lastError().text();
        } else {
            QSqlQuery query(db);
            // When the query fails, the warning is logged and query.next() yields no rows, so the
            // file adds nothing.
            if (!query.exec(QStringLiteral(
                    "SELECT mfserial, pathname, startrecordtime, startrecordtimemsec, "
                    "endrecordtime, endrecordtimemsec, startcameratime, startcameratimemsec, "
                    "endcameratime, endcameratimemsec FROM mediafilediskmap"))) {
                qWarning().noquote() << "ViewCell: cannot read" << file << query.lastError().text();
            }
            while (query.next()) {
                StoreEntry entry;
                entry.serial = query.value(0).toLongLong();
                entry.path = localPath(query.value(1).toString());
                // Camera times, falling back to record times (the writer
                // stores both, equal).
                const bool haveCamera = !query.value(6).isNull();
                entry.startMs = haveCamera ? millis(query.value(6), query.value(7))
                                           : millis(query.value(2), query.value(3));
                // The end time falls back to the record time separately from the start, so a row
                // may mix camera and record times.
                entry.endMs = !query.value(8).isNull() ? millis(query.value(8), query.value(9))
                                                       : millis(query.value(4), query.value(5));
                // Rows without a path or ending before they start are dropped one by one; the rest
                // of the file is still read.
                if (entry.path.isEmpty() || entry.endMs < entry.startMs) {
                    qWarning().noquote() << "ViewCell: ignoring a malformed row in" << file;
                    continue;
                }
                entries->append(entry);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

QVector<StoreEntry> readRecordingStore(const QString &folder)
{
    static const QRegularExpression dayPattern(RecordingStoreLayout::dayFolderNamePattern());
    QVector<StoreEntry> entries;
    const QDir root(localPath(folder));
    const QStringList days = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &day : days) {
        if (!dayPattern.match(day).hasMatch())
            continue;
        const QString file = root.filePath(RecordingStoreLayout::dayFilePath(day));
        if (QFileInfo(file).isFile())
            readDayDatabase(file, &entries);
    }
    // The sort is stable, so entries that have both the same start and the same serial keep their
    // read order: by day folder name, then by row.
    std::stable_sort(entries.begin(), entries.end(), [](const StoreEntry &a, const StoreEntry &b) {
        return a.startMs != b.startMs ? a.startMs < b.startMs : a.serial < b.serial;
    });
    return entries;
}

}  // namespace viewcell
