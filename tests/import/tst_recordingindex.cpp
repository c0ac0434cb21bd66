/*
 * Checks RecordingIndex against the SQLite files it writes. writeRecordingIndex puts each media
 * file into a day store at root/<local day>/1/<day>.db, as one mediafilediskmap row and one
 * timeinterval row, and clearRecordingFolder deletes such day stores. Each slot writes through
 * RecordingIndex, then reads the store back with a separate read-only connection and compares the
 * rows as "|"-joined strings. Log lines caught by LogCapture and the list of open Qt SQL
 * connections are checked too, so writes must leave no connection behind, including failed ones.
 * init gives each slot a fresh temporary root that does not exist yet.
 */
#include "logcapture.h"
#include "recordingindex.h"

#include <QtConcurrent>
#include <QtSql>
#include <QtTest>

#if defined(Q_OS_LINUX)
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Runs with TZ=Asia/Shanghai (UTC+8, no daylight saving), so that local days
// differ from UTC days.
namespace {

// Rows of `sql` on the SQLite file `path`, each as its values joined by "|"
// (NULL shown as "NULL").
QStringList query(const QString &path, const QString &sql)
{
    // Any open or query failure is added as an extra row, so the caller's QCOMPARE fails and shows
    // the error text.
    QStringList rows;
    // The same name is used on each call; removeDatabase at the end frees it for the next call.
    const QString connection = QStringLiteral("tst-readback");
    {
        // The inner scope destroys db and q before removeDatabase, which would otherwise warn that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Read-only, so reading back cannot create a missing day file or change the store being
        // checked.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            rows << "open failed: " + db.lastError().text();
        } else {
            QSqlQuery q(db);
            // After a failed exec, next() yields no rows, so only the error line is returned.
            if (!q.exec(sql))
                rows << "query failed: " + q.lastError().text();
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
                rows << values.join('|');
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// Arguments for one writeAt call: start and end as epoch seconds plus milliseconds, zone as the
// UTC offset in seconds, and dst as passed to the writer; the codes expected for zone and dst are
// in zoneAndDaylightCodes_data.
struct MediaFile
{
    QString path;
    qint64 startSeconds;
    int startMs;
    qint64 endSeconds;
    int endMs;
    int zone;
    int dst;
};

// Columns the writer fills in mediafilediskmap, in the order of the expected strings; the record
// times appear twice because the camera times are expected to equal them.
const char MediaColumns[] =
    "SELECT mfserial, intervalserial, pathname, startrecordtime, startrecordtimemsec, "
    "endrecordtime, endrecordtimemsec, startcameratime, startcameratimemsec, endcameratime, "
    "endcameratimemsec FROM mediafilediskmap ORDER BY mfserial";
// The same for timeinterval; the zone and daylight codes appear in both the record and the camera
// columns.
const char IntervalColumns[] =
    "SELECT intervalserial, startrecordtime, startrecordtimemsec, endrecordtime, "
    "endrecordtimemsec, recordtimezone, recorddlsaving, startcameratime, startcameratimemsec, "
    "endcameratime, endcameratimemsec, cameratimezone, cameradlsaving FROM timeinterval "
    "ORDER BY intervalserial";

// Expected location of a day store, e.g. root/2017-07-18/1/2017-07-18.db for a start on 18 July
// local time.
QString dayFile(const QString &root, const QString &day)
{
    return root + '/' + day + "/1/" + day + ".db";
}

// Every file below `root`, relative to it, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // QDir::Files leaves folders out, so emptied folders never show up in the list.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Root passes every permission check through capabilities that override
// them. While this lives, the calling thread holds them no longer in effect
// (they stay permitted and come back at the end), so a read-only folder
// refuses root as it refuses anyone else. SQLite opens its files on the
// calling thread.
class PermissionOverrideLowered
{
public:
    // Lowers the three override capabilities in the effective set only; the permitted set is
    // unchanged, so the destructor can raise them again.
    PermissionOverrideLowered()
    {
#if defined(Q_OS_LINUX)
        // Version 3 takes two data words, with capabilities 0 to 31 in the first; if capget fails,
        // nothing is lowered and the destructor does nothing.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // All three capability numbers are below 32, so only the first word needs masking.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH
                                  | 1u << CAP_FOWNER);
        // If capset fails, m_lowered stays false; the probe in unwritableFolderFails then decides
        // whether the slot is skipped.
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
#endif
    }
    // Writes back the saved sets, which raises the effective capabilities again for the calling
    // thread.
    ~PermissionOverrideLowered()
    {
#if defined(Q_OS_LINUX)
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
#endif
    }
    // A copy would write the saved sets back a second time when it is destroyed.
    PermissionOverrideLowered(const PermissionOverrideLowered &) = delete;
    PermissionOverrideLowered &operator=(const PermissionOverrideLowered &) = delete;

private:
#if defined(Q_OS_LINUX)
    // Pid 0 addresses the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Both data words as read by capget, written back unchanged by the destructor.
    __user_cap_data_struct m_saved[2]{};
#endif
    // True only after capset succeeded; non-Linux builds never set it.
    bool m_lowered = false;
};

// Passes serial as both mfserial and intervalserial, so each media row and its interval row share
// one number.
bool writeAt(const QString &root, const MediaFile &f, int serial)
{
    return RecordingIndex::writeRecordingIndex(root, f.path, serial, f.startSeconds, f.startMs,
                                               f.endSeconds, f.endMs, f.zone, f.dst, serial);
}

} // namespace

// Lets addColumn and QFETCH carry the list of files through the data tables.
Q_DECLARE_METATYPE(QList<MediaFile>)
using DayRows = QMap<QString, QStringList>;  // day -> media rows then "--" then interval rows

class TestRecordingIndex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesOneDayIndexPerLocalDay_data();
    void writesOneDayIndexPerLocalDay();
    void zoneAndDaylightCodes_data();
    void zoneAndDaylightCodes();
    void tablesHaveTheColumnsOfTheFormat();
    void unwrittenColumnsStayNull();
    void fileUrlIsStoredAsLocalPath();
    void sameSerialReplacesTheRows();
    void clearingRemovesOnlyDayFiles();
    void unwritableFolderFails_data();
    void unwritableFolderFails();
    void damagedDayFileFailsOnCreate();
    void failedIntervalInsertKeepsMediaRow();
    void writesFromSeveralThreads();

private:
    // Recreated in init for each slot, so stores from earlier slots are never seen.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_root;
};

void TestRecordingIndex::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Left uncreated; the writer has to make the whole folder path itself.
    m_root = m_dir->path() + "/recording";
}

// Times are read in Asia/Shanghai, so a day store is named after the local date of the start, not
// the UTC date.
void TestRecordingIndex::writesOneDayIndexPerLocalDay_data()
{
    QTest::addColumn<QList<MediaFile>>("files");
    QTest::addColumn<DayRows>("expected");

    // 2017-07-18 10:00:00 +08:00
    const qint64 morning = Q_INT64_C(1500343200);
    // The second file has dst 1, written as -1, and zone 28800 (+8:00), written as 16;
    // intervalserial follows the writeAt serial, 0 then 1.
    QTest::newRow("two files on one day")
        << QList<MediaFile>{{"/v/a.mp4", morning, 400, morning + 60, 300, 28800, 0},
                            {"/v/b.mp4", morning + 3600, 0, morning + 3630, 999, 28800, 1}}
        << DayRows{{"2017-07-18",
                    {"0|0|/v/a.mp4|1500343200|400|1500343260|300|1500343200|400|1500343260|300",
                     "1|1|/v/b.mp4|1500346800|0|1500346830|999|1500346800|0|1500346830|999",
                     "--",
                     "0|1500343200|400|1500343260|300|16|0|1500343200|400|1500343260|300|16|0",
                     "1|1500346800|0|1500346830|999|16|-1|1500346800|0|1500346830|999|16|-1"}}};
    // 2017-07-19 01:00:00 +08:00 is still 2017-07-18 in UTC.
    QTest::newRow("files on two local days")
        << QList<MediaFile>{{"/v/a.mp4", morning, 0, morning + 10, 0, 0, 0},
                            {"/v/b.mp4", Q_INT64_C(1500397200), 5, Q_INT64_C(1500397210), 6, 0, 0}}
        << DayRows{{"2017-07-18",
                    {"0|0|/v/a.mp4|1500343200|0|1500343210|0|1500343200|0|1500343210|0", "--",
                     "0|1500343200|0|1500343210|0|48|0|1500343200|0|1500343210|0|48|0"}},
                   {"2017-07-19",
                    {"1|1|/v/b.mp4|1500397200|5|1500397210|6|1500397200|5|1500397210|6", "--",
                     "1|1500397200|5|1500397210|6|48|0|1500397200|5|1500397210|6|48|0"}}};
    // 23:59:50 to 00:00:20 local time.
    QTest::newRow("file across midnight: start day only")
        << QList<MediaFile>{{"/v/late.mp4", Q_INT64_C(1500393590), 0, Q_INT64_C(1500393620), 0, 0, 0}}
        << DayRows{{"2017-07-18",
                    {"0|0|/v/late.mp4|1500393590|0|1500393620|0|1500393590|0|1500393620|0", "--",
                     "0|1500393590|0|1500393620|0|48|0|1500393590|0|1500393620|0|48|0"}}};
    // All-zero times still get a store: epoch 0 is 08:00 on 1970-01-01 local time, so that day's
    // file holds the rows.
    QTest::newRow("failed job: zero times") << QList<MediaFile>{{"/v/bad.mp4", 0, 0, 0, 0, 0, 0}}
                                            << DayRows{{"1970-01-01",
                                                        {"0|0|/v/bad.mp4|0|0|0|0|0|0|0|0", "--",
                                                         "0|0|0|0|0|48|0|0|0|0|0|48|0"}}};
}

void TestRecordingIndex::writesOneDayIndexPerLocalDay()
{
    QFETCH(QList<MediaFile>, files);
    QFETCH(DayRows, expected);
    LogCapture capture;
    // The serial is the file's position in the list, matching the first column of the expected
    // rows.
    for (int i = 0; i < files.size(); ++i)
        QVERIFY(writeAt(m_root, files[i], i));

    QStringList expectedFiles, creating;
    // QMap iterates its days in ascending key order, and ISO dates sort as strings, so
    // expectedFiles comes out in the same order as the sorted filesBelow.
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        expectedFiles << it.key() + "/1/" + it.key() + ".db";
        const QString file = dayFile(m_root, it.key());
        QCOMPARE(query(file, MediaColumns) + QStringList{"--"} + query(file, IntervalColumns),
                 it.value());
    }
    // Also proves that nothing else, such as a leftover journal, stays beside the stores.
    QCOMPARE(filesBelow(m_root), expectedFiles);
    // One line is expected per write, even when a second write goes to a day whose folder exists;
    // fromSecsSinceEpoch uses local time, so the folder names follow TZ.
    for (const MediaFile &f : files)
        creating << "Creating " + m_root + '/'
                        + QDateTime::fromSecsSinceEpoch(f.startSeconds).date().toString(Qt::ISODate)
                        + "/1";
    QCOMPARE(LogCapture::messages(), creating);
    // Each write must have removed the connection it added.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// The zone code is 48 minus the offset in whole 900-second steps, truncated toward zero: +8:00 is
// 28800/900 = 32 steps, so 48 - 32 = 16; -5:00 is -20 steps, giving 68. The daylight value is
// stored negated.
void TestRecordingIndex::zoneAndDaylightCodes_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("dst");
    QTest::addColumn<QString>("codes");

    QTest::newRow("UTC") << 0 << 0 << "48|0";
    QTest::newRow("+8:00") << 8 * 3600 << 0 << "16|0";
    QTest::newRow("-5:00") << -5 * 3600 << 0 << "68|0";
    QTest::newRow("+5:30") << 5 * 3600 + 1800 << 0 << "26|0";
    QTest::newRow("-3:30") << -(3 * 3600 + 1800) << 0 << "62|0";
    // 899/900 is 0, so an offset under a quarter hour leaves 48 in either direction.
    QTest::newRow("899 s truncates") << 899 << 0 << "48|0";
    QTest::newRow("-899 s truncates toward zero") << -899 << 0 << "48|0";
    // 3600 s is 4 steps, so 48 - 4 = 44; dst 60 is stored as -60.
    QTest::newRow("daylight saving negated") << 3600 << 60 << "44|-60";
    QTest::newRow("negative daylight saving") << 0 << -1 << "48|1";
}

// The WHERE clause returns the row only if the camera codes equal the record codes, so a mismatch
// shows up as an empty result.
void TestRecordingIndex::zoneAndDaylightCodes()
{
    QFETCH(int, offset);
    QFETCH(int, dst);
    QFETCH(QString, codes);
    // 1500343200 is 10:00 on 2017-07-18 local time, the day store queried below.
    QVERIFY(writeAt(m_root, {"/v/a.mp4", Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210), 0, offset, dst}, 0));
    QCOMPARE(query(dayFile(m_root, "2017-07-18"),
                   "SELECT recordtimezone, recorddlsaving FROM timeinterval "
                   "WHERE cameratimezone = recordtimezone AND cameradlsaving = recorddlsaving"),
             QStringList{codes});
}

void TestRecordingIndex::tablesHaveTheColumnsOfTheFormat()
{
    QVERIFY(writeAt(m_root, {"/v/a.mp4", Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210), 0, 0, 0}, 0));
    const QString file = dayFile(m_root, "2017-07-18");
    // name|type|primary key position
    QCOMPARE(query(file, "SELECT name, type, pk FROM pragma_table_info('mediafilediskmap')"),
             (QStringList{"mfserial|INTEGER|1", "intervalserial|NUMERIC|0", "pathname|TEXT|0",
                          "startrecordtime|NUMERIC|0", "startrecordtimemsec|NUMERIC|0",
                          "endrecordtime|NUMERIC|0", "endrecordtimemsec|NUMERIC|0",
                          "s_startrecordtime|NUMERIC|0", "s_endrecordtime|NUMERIC|0",
                          "startcameratime|NUMERIC|0", "startcameratimemsec|NUMERIC|0",
                          "endcameratime|NUMERIC|0", "endcameratimemsec|NUMERIC|0",
                          "filesize|NUMERIC|0", "diskfilesize|NUMERIC|0", "locationid|NUMERIC|0",
                          "storageid|NUMERIC|0", "metahash|BLOB|0", "protectiontime|NUMERIC|0",
                          "recgroupid|NUMERIC|0"}));
    QCOMPARE(query(file, "SELECT name, type, pk FROM pragma_table_info('timeinterval')"),
             (QStringList{"intervalserial|INTEGER|1", "startrecordtime|NUMERIC|0",
                          "startrecordtimemsec|NUMERIC|0", "endrecordtime|NUMERIC|0",
                          "endrecordtimemsec|NUMERIC|0", "recordtimezone|NUMERIC|0",
                          "recorddlsaving|NUMERIC|0", "startcameratime|NUMERIC|0",
                          "startcameratimemsec|NUMERIC|0", "endcameratime|NUMERIC|0",
                          "endcameratimemsec|NUMERIC|0", "cameratimezone|NUMERIC|0",
                          "cameradlsaving|NUMERIC|0", "locationid|NUMERIC|0",
                          "isrecording|NUMERIC|0", "recordtimeadjust|NUMERIC|0",
                          "cameratimeadjust|NUMERIC|0", "s_startrecordtime|NUMERIC|0",
                          "s_endrecordtime|NUMERIC|0", "recgroupid|NUMERIC|0", "name|TEXT|0",
                          "status|NUMERIC|0", "meta|TEXT|0", "protectedid|TEXT|0"}));
    // AUTOINCREMENT keys keep their sequence table.
    QCOMPARE(query(file, "SELECT name FROM sqlite_sequence ORDER BY name"),
             (QStringList{"mediafilediskmap", "timeinterval"}));
}

// Columns the writer does not fill must be NULL, not zero or empty; query prints NULL literally so
// the two can be told apart.
void TestRecordingIndex::unwrittenColumnsStayNull()
{
    QVERIFY(writeAt(m_root, {"/v/a.mp4", Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210), 0, 0, 0}, 0));
    const QString file = dayFile(m_root, "2017-07-18");
    QCOMPARE(query(file, "SELECT s_startrecordtime, s_endrecordtime, filesize, diskfilesize, "
                         "locationid, storageid, metahash, protectiontime, recgroupid "
                         "FROM mediafilediskmap"),
             QStringList{"NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"});
    QCOMPARE(query(file, "SELECT locationid, isrecording, recordtimeadjust, cameratimeadjust, "
                         "s_startrecordtime, s_endrecordtime, recgroupid, name, status, meta, "
                         "protectedid FROM timeinterval"),
             QStringList{"NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"});
}

// Here mfserial and intervalserial come from separate arguments, 3 and 4.
void TestRecordingIndex::fileUrlIsStoredAsLocalPath()
{
    // A file URL with an escaped space, a doubled slash and "..", which must be stored as the
    // decoded, normalised local path.
    QVERIFY(RecordingIndex::writeRecordingIndex(m_root, "file:///v/My%20Videos//x/../a.mp4", 3,
                                                Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210),
                                                0, 0, 0, 4));
    QCOMPARE(query(dayFile(m_root, "2017-07-18"),
                   "SELECT mfserial, intervalserial, pathname FROM mediafilediskmap"),
             QStringList{"3|4|/v/My Videos/a.mp4"});
    QCOMPARE(query(dayFile(m_root, "2017-07-18"), "SELECT intervalserial FROM timeinterval"),
             QStringList{"4"});
}

// With the same serial 0 and the same day, the second write replaces both rows instead of adding a
// second pair.
void TestRecordingIndex::sameSerialReplacesTheRows()
{
    QVERIFY(writeAt(m_root, {"/v/a.mp4", Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210), 0, 0, 0}, 0));
    // Zone 3600 gives the second interval row the code 44, which shows that the interval row was
    // replaced too.
    QVERIFY(writeAt(m_root, {"/v/b.mp4", Q_INT64_C(1500343300), 0, Q_INT64_C(1500343310), 0, 3600, 0}, 0));
    const QString file = dayFile(m_root, "2017-07-18");
    QCOMPARE(query(file, "SELECT mfserial, pathname, startrecordtime FROM mediafilediskmap"),
             QStringList{"0|/v/b.mp4|1500343300"});
    QCOMPARE(query(file, "SELECT intervalserial, startrecordtime, recordtimezone FROM timeinterval"),
             QStringList{"0|1500343300|44"});
}

// Only files named YYYY-MM-DD.db with a lowercase extension are deleted, at any depth, including
// directly in the root and outside a day/1 folder.
void TestRecordingIndex::clearingRemovesOnlyDayFiles()
{
    // Near misses that must survive: a one-digit month, another name, a journal beside a store, an
    // upper-case extension and a longer extension.
    const QStringList kept{"2019-1-01.db", "notes.db", "2017-07-18/1/readme.txt",
                           "2017-07-18/1/2017-07-18.db-journal", "x/2017-07-19.DB",
                           "x/2017-07-19.db.bak"};
    // All files are created empty, so the kept and removed ones differ only in their names.
    const QStringList removed{"2016-01-01/1/2016-01-01.db", "2017-07-18/1/2017-07-18.db",
                              "2017-07-18.db", "deep/a/b/1999-12-31.db"};
    for (const QString &name : kept + removed) {
        QVERIFY(QDir().mkpath(QFileInfo(m_root + '/' + name).path()));
        QFile file(m_root + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Nothing is returned to check; the outcome is read from the disk.
    RecordingIndex::clearRecordingFolder(m_root);
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(filesBelow(m_root), expected);
    // Folders stay, even emptied ones.
    QVERIFY(QFileInfo(m_root + "/2016-01-01/1").isDir());
    QVERIFY(QFileInfo(m_root + "/deep/a/b").isDir());
}

// Two ways the root cannot be made or written: it exists without write permission, or a plain file
// occupies its path.
void TestRecordingIndex::unwritableFolderFails_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("a file in the folder's place") << false;
}

void TestRecordingIndex::unwritableFolderFails()
{
    QFETCH(bool, readOnly);
    // Restored at the end so that QTemporaryDir can delete the folder.
    const auto writable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (readOnly) {
        QVERIFY(QDir().mkpath(m_root));
        // Owner read and search only, with no write.
        QVERIFY(QFile::setPermissions(m_root, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        // The writer has to make folders below m_root, which is now a plain file.
        QFile blocker(m_root);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    bool ok = false;
    {
        // Holds for both the probe and the write, which run on this thread.
        const PermissionOverrideLowered asAnyone;
        QFile probe(m_root + "/probe");
        // Only the read-only case is probed; if the probe can still write, the process keeps a
        // permission override, so the folder is made writable again before skipping so that it can
        // be deleted.
        if (readOnly && probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(m_root, writable);
            QSKIP("this user writes into read-only folders and cannot lower its capabilities "
                  "(CAP_DAC_OVERRIDE) to be held to permissions");
        }
        // Captures only the write's messages, not those of the probe.
        LogCapture capture;
        ok = writeAt(m_root, {"/v/a.mp4", Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210), 0, 0, 0}, 0);
    }
    // Runs before the checks so that a failing QVERIFY does not leave a folder that cannot be
    // deleted.
    QFile::setPermissions(m_root, writable);
    QVERIFY(!ok);
    // Two lines are expected, the second being the database error, and no connection may be left
    // open after the failure.
    QCOMPARE(LogCapture::messages().size(), 2);
    QVERIFY2(LogCapture::messages()[1].startsWith("Database Error: "), qPrintable(LogCapture::messages()[1]));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// A file of 4096 'x' bytes at the day store's path is not a SQLite database, so the write must
// fail with an SQL error and leave no connection open.
void TestRecordingIndex::damagedDayFileFailsOnCreate()
{
    const QString file = dayFile(m_root, "2017-07-18");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    LogCapture capture;
    QVERIFY(!writeAt(m_root, {"/v/a.mp4", Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210), 0, 0, 0}, 0));
    QCOMPARE(LogCapture::messages().size(), 2);
    // The expected prefix has two spaces after the colon.
    QVERIFY2(LogCapture::messages()[1].startsWith("SQL error:  "), qPrintable(LogCapture::messages()[1]));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// The media insert succeeds and the interval insert then fails on the missing columns; the media
// row stays, so the two inserts are not undone together.
void TestRecordingIndex::failedIntervalInsertKeepsMediaRow()
{
    // A store written by something else: timeinterval lacks columns we fill.
    const QString file = dayFile(m_root, "2017-07-18");
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    {
        // Uses a connection name apart from query's, and the connection is closed and removed
        // before the writer opens the file.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tst-setup");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("CREATE TABLE timeinterval(intervalserial INTEGER PRIMARY KEY)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("tst-setup");

    LogCapture capture;
    // Serial 7 gives mfserial 7 in the row kept below.
    QVERIFY(!writeAt(m_root, {"/v/a.mp4", Q_INT64_C(1500343200), 0, Q_INT64_C(1500343210), 0, 0, 0}, 7));
    QCOMPARE(LogCapture::messages().size(), 2);
    QVERIFY2(LogCapture::messages()[1].startsWith("SQL error:  "), qPrintable(LogCapture::messages()[1]));
    QCOMPARE(query(file, "SELECT mfserial, pathname FROM mediafilediskmap"), QStringList{"7|/v/a.mp4"});
    // The existing timeinterval table is left as it was created, with no row added.
    QCOMPARE(query(file, "SELECT count(*) FROM timeinterval"), QStringList{"0"});
}

// Eight writes run in parallel on QtConcurrent's thread pool, each to its own day store.
void TestRecordingIndex::writesFromSeveralThreads()
{
    // One day each, so that only the connections could collide.
    QList<int> days;
    for (int i = 0; i < 8; ++i)
        days << i;
    const QString root = m_root;
    // Captures a copy of the root rather than this.
    const std::function<bool(int)> write = [root](int day) {
        // Day i starts at 10:00 local time on 2017-07-18 plus i days; for example, i = 3 is
        // 2017-07-21.
        const qint64 start = Q_INT64_C(1500343200) + day * 86400;
        return writeAt(root, {QStringLiteral("/v/%1.mp4").arg(day), start, 0, start + 5, 0, 0, 0}, day);
    };
    // Results come back in the order of days, so index i holds day i's write.
    const QList<bool> results = QtConcurrent::blockingMapped<QList<bool>>(days, write);
    QCOMPARE(results, QVector<bool>(8, true).toList());
    for (int i = 0; i < 8; ++i) {
        const QString day = QDate(2017, 7, 18 + i).toString(Qt::ISODate);
        QCOMPARE(query(dayFile(m_root, day), "SELECT mfserial FROM mediafilediskmap"),
                 QStringList{QString::number(i)});
    }
    // Connections opened on worker threads must be removed as well.
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
}

// Qt Test runs the slots in declaration order and calls init before each one.
QTEST_GUILESS_MAIN(TestRecordingIndex)
#include "tst_recordingindex.moc"
