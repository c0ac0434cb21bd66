// The Clipscan reader over recordings made by the generator, over recordings
// made by the ffmpeg command line, and over files that are not recordings.
#include "clipscan.h"
#include "recordingfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

// Turns the bytes of a good recording into the file under test.
using MakeFile = std::function<QByteArray(QByteArray)>;
// Lets a data row carry the file-making function through addColumn and QFETCH.
Q_DECLARE_METATYPE(MakeFile)

class TestClipscanReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsPacketsWithCameraTimes_data();
    void readsPacketsWithCameraTimes();
    void fallsBackToCreationTimeWithoutClockOrRules();
    void cameraTimeFollowsTheFileTimeBase_data();
    void cameraTimeFollowsTheFileTimeBase();
    void hostileFilesFailCleanly_data();
    void hostileFilesFailCleanly();
    void readsTimedMetadataTracks();
    void cutShortWithTheMovieBoxFirstIsAReadError();
    void opensNonAsciiPaths();
    void rejectsInvalidArguments();
    void keepsEndingAfterTheLastPacket();

private:
    // Names resolve inside the temporary directory, which QTemporaryDir removes with the test
    // object.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray baseBytes() const;

    QTemporaryDir m_dir;
    QString m_base;  // a 2 s recording shared by several tests
};

namespace {

// A text ending in Z gives the UTC instant directly.
qint64 msOf(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// Gives an empty object on a parse error or a non-object document, so the lookups below fail a
// comparison instead of stopping the test.
QJsonObject jsonObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the whole payload was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the low 32 bits; addCameraUserData calls it with clockMs >> 32 and clockMs to write the
// 64-bit clock as two big-endian halves.
QByteArray be32(qint64 value)
{
    QByteArray out(4, 0);
    qToBigEndian<quint32>(quint32(value), out.data());
    return out;
}

QByteArray box(const char *type, const QByteArray &payload)
{
    // The size counts the 8-byte header: an empty payload gives a box of size 8.
    return be32(8 + payload.size()) + type + payload;
}

// Appends a user-data box with the camera clock and the rules to the movie
// box, which ffmpeg writes last, so no sample offset moves. False when the
// movie box is not the file's last top-level box.
bool addCameraUserData(QByteArray *file, qint64 clockMs, int zone, int dst, const QByteArray &rules)
{
    int at = 0;
    // Walks the top-level boxes by their size fields from the file's start.
    while (at + 8 <= file->size()) {
        const quint32 size = qFromBigEndian<quint32>(file->constData() + at);
        if (size < 8 || at + qint64(size) > file->size())
            return false;  // 64-bit and to-the-end sizes are not written by ffmpeg here
        if (file->mid(at + 4, 4) == "moov") {
            if (at + int(size) != file->size())
                return false;
            // The clock payload is 4 zero bytes, then the milliseconds split high then low, the
            // zone seconds and daylight saving. For 1500343199500 ms that is high 349 and low
            // 1399613196.
            QByteArray clock = QByteArray(4, 0) + be32(clockMs >> 32) + be32(clockMs) + be32(zone)
                               + be32(dst);
            const QByteArray udta = box("udta", box("clck", clock) + box("jsRu", rules));
            file->append(udta);
            // Growing the movie box's size by the appended box keeps the new box inside moov; the
            // media data before it stays where it was.
            qToBigEndian<quint32>(size + quint32(udta.size()), file->data() + at);
            return true;
        }
        at += int(size);
    }
    return false;
}

// The timescale of the first media header: the only track's time base.
int firstTrackTimescale(const QByteArray &file)
{
    const int mdhd = file.indexOf("mdhd");
    // The timescale follows type, version and flags, and two 32-bit times, 16 bytes after the
    // type. Only version 0 has that layout, so any other version, or no header, gives -1.
    return mdhd < 0 || file.at(mdhd + 4) != 0 ? -1
                                              : int(qFromBigEndian<quint32>(file.constData() + mdhd + 16));
}

}  // namespace

void TestClipscanReader::initTestCase()
{
    // A failure here skips every test, as all of them need the generator or its base recording.
    QVERIFY2(QFile::exists(samplegenPath()), "COUNTPROOF_SAMPLEGEN must name the generator");
    QVERIFY(m_dir.isValid());
    m_base = path("base.mp4");
    // Other tests count on this file holding 40 packets, 20 of them metadata samples, and carrying
    // rules.
    QCOMPARE(runSamplegen({"--out", m_base, "--duration", "2", "--size", "160x120", "--people",
                           "2", "--start", "2017-07-18T10:00:00.400+08:00"}),
             0);
}

QByteArray TestClipscanReader::baseBytes() const
{
    QFile file(m_base);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestClipscanReader::readsPacketsWithCameraTimes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QStringList>("timeArguments");
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("dst");

    // +08:00 gives a zone of 28800 s and puts the first frame at 02:00:00.400 UTC.
    QTest::newRow("mp4, zone from the start time")
        << "zone.mp4" << 10 << QStringList{"--start", "2017-07-18T10:00:00.400+08:00"}
        << msOf("2017-07-18T02:00:00.400Z") << 8 * 3600 << 0;
    // Frames at 0, 33 and 66 ms put the third one at 01:00:00.016 UTC, so the millisecond part
    // must wrap into the seconds.
    QTest::newRow("3gp, 30 fps across a second boundary, daylight saving")
        << "dst.3gp" << 30
        << QStringList{"--start", "2021-03-28T01:59:59.950+01:00", "--dst", "1"}
        << msOf("2021-03-28T00:59:59.950Z") << 3600 << 1;
    // The start text has no offset, so the generator reads it as local to --tz-offset, -18000 s;
    // 01:30 there is 06:30 UTC.
    QTest::newRow("local start time with a zone west of UTC")
        << "west.mp4" << 10
        << QStringList{"--start", "2019-11-03T01:30:00.000", "--tz-offset", "-18000"}
        << msOf("2019-11-03T06:30:00.000Z") << -18000 << 0;
}

void TestClipscanReader::readsPacketsWithCameraTimes()
{
    QFETCH(QString, file);
    QFETCH(int, fps);
    QFETCH(QStringList, timeArguments);
    QFETCH(qint64, startMs);
    QFETCH(int, zone);
    QFETCH(int, dst);

    const int seconds = 3;
    QCOMPARE(runSamplegen(QStringList{"--out", path(file), "--duration", QString::number(seconds),
                                      "--fps", QString::number(fps), "--size", "160x120",
                                      "--people", "2", "--seed", "7"}
                          + timeArguments),
             0);
    const ReadResult read = readRecording(path(file));
    QCOMPARE(read.openStatus, 0);
    // 1 is the normal end of reading.
    QCOMPARE(read.endStatus, 1);
    QVERIFY(!read.textOverrun);

    QVERIFY(read.hasRules);
    // The rules text must parse as JSON whose first door line holds three points, the middle one
    // at y 5000.
    const QJsonArray line = jsonObject(read.rules)["Counting"].toObject()["Door"].toObject()["Line"]
                                .toArray()[0]
                                .toArray();
    QCOMPARE(line.size(), 3);
    QCOMPARE(line[1].toObject()["y"].toInt(), 5000);

    QVector<ReadPacket> video, metadata;
    for (const ReadPacket &p : read.packets) {
        QCOMPARE(p.timeZoneOffset, zone);
        QCOMPARE(p.dayLightSaving, dst);
        // Seconds carry the whole part, so milliSecond stays below 1000.
        QVERIFY(p.milliSecond >= 0 && p.milliSecond < 1000);
        if (p.kind == ClipscanKindKeyFrame || p.kind == ClipscanKindFrame)
            video.append(p);
        else if (p.kind == ClipscanKindMetadata)
            metadata.append(p);
        else
            QFAIL(qPrintable(QString("unexpected kind %1").arg(p.kind)));
    }
    // One video packet and one metadata sample per frame.
    QCOMPARE(video.size(), seconds * fps);
    QCOMPARE(metadata.size(), seconds * fps);
    QCOMPARE(video.first().kind, uint32_t(ClipscanKindKeyFrame));
    QCOMPARE(video[1].kind, uint32_t(ClipscanKindFrame));
    for (int i = 0; i < video.size(); ++i) {
        // Integer division floors: at 30 fps, frames 1, 2 and 3 are 33, 66 and 100 ms after the
        // start.
        const qint64 expected = startMs + qint64(i) * 1000 / fps;
        QCOMPARE(video[i].ms(), expected);
        QCOMPARE(metadata[i].ms(), expected);
        QVERIFY(video[i].size > 0);
        const QJsonObject sample = jsonObject(metadata[i].text);
        QCOMPARE(sample["Tag"].toString(), QString("MetaData"));
        // The sample's own Time field names the same instant as its packet.
        QCOMPARE(QDateTime::fromString(sample["Time"].toString(), Qt::ISODateWithMs)
                     .toMSecsSinceEpoch(),
                 expected);
    }
}

void TestClipscanReader::fallsBackToCreationTimeWithoutClockOrRules()
{
    const QString file = path("bare.mp4");
    // Without the camera clock and rules box, times come from the movie header's creation time.
    QCOMPARE(runSamplegen({"--out", file, "--duration", "1", "--size", "160x120", "--no-rules",
                           "--no-clock", "--start", "2020-01-02T03:04:05.678Z", "--tz-offset",
                           "7200", "--dst", "1"}),
             0);
    const ReadResult read = readRecording(file);
    QCOMPARE(read.openStatus, 0);
    QVERIFY(!read.hasRules);
    // Frames are checked 100 ms apart below, so one second gives 10 of them plus their samples.
    QVERIFY(read.packets.size() >= 20);
    // The movie header keeps whole seconds; zone and daylight saving are 0.
    const qint64 created = msOf("2020-01-02T03:04:05Z");
    int frame = 0;
    for (const ReadPacket &p : read.packets) {
        // Zone and daylight saving come only from the clock box: the 7200 and 1 given to the
        // generator do not show.
        QCOMPARE(p.timeZoneOffset, 0);
        QCOMPARE(p.dayLightSaving, 0);
        if (p.kind != ClipscanKindMetadata)
            QCOMPARE(p.ms(), created + 100 * frame++);
    }
}

// Recordings by another writer: 90 kHz video time base at 30000/1001 frames
// per second, so a frame lasts 3003 ticks and most frame times fall between
// two milliseconds. Camera time = clock + floor((pts - first pts) / 90) ms.
void TestClipscanReader::cameraTimeFollowsTheFileTimeBase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encoding");
    QTest::addColumn<QByteArray>("mustHave");  // the box that puts the first sample late

    QTest::newRow("edit list: an empty edit of 500 ms before the first frame")
        << "edit-list.mp4" << QStringList{"-bf", "0", "-output_ts_offset", "0.5"}
        << QByteArray("elst");
    QTest::newRow("no edit list: B-frames put the first frame at 6006 ticks (66.733 ms)")
        << "b-frames.mp4"
        << QStringList{"-x264-params", "bframes=2:b-adapt=0", "-use_editlist", "0"}
        << QByteArray("ctts");
}

void TestClipscanReader::cameraTimeFollowsTheFileTimeBase()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encoding);
    QFETCH(QByteArray, mustHave);

    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    QVERIFY2(!ffmpeg.isEmpty(), "the ffmpeg command line (scripts/setup.sh installs it)");
    const QString file = path(name);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // 62 frames at 30000/1001 fps in a 90 kHz track: the last one starts at tick 183183.
    process.start(ffmpeg, QStringList{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                      "-i", "testsrc=size=64x48:rate=30000/1001", "-frames:v", "62",
                                      "-c:v", "libx264", "-preset", "veryfast", "-threads", "1",
                                      "-video_track_timescale", "90000"}
                              + encoding + QStringList{file});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    QByteArray bytes = readFile(file);
    // The tick arithmetic below holds only for a 90000 timescale.
    QCOMPARE(firstTrackTimescale(bytes), 90000);
    // Confirms that ffmpeg wrote the box that delays this case's first frame.
    QVERIFY(bytes.contains(mustHave));
    // 2017-07-18T09:59:59.500+08:00 at the first frame.
    const qint64 clockMs = msOf("2017-07-18T01:59:59.500Z");
    // ffmpeg writes the movie box last here, which addCameraUserData needs.
    QVERIFY(addCameraUserData(&bytes, clockMs, 8 * 3600, 0, "{\"Counting\":{}}"));
    QVERIFY(writeFile(file, bytes));

    const ReadResult read = readRecording(file);
    QCOMPARE(read.openStatus, 0);
    // The clock box added above must be found, with the rules exactly as written.
    QCOMPARE(read.endStatus, 1);
    QCOMPARE(read.rules, QByteArray("{\"Counting\":{}}"));
    QVector<qint64> times;  // in presentation order: file order differs with B-frames
    for (const ReadPacket &p : read.packets) {
        QCOMPARE(p.timeZoneOffset, 8 * 3600);
        QVERIFY(p.kind == ClipscanKindKeyFrame || p.kind == ClipscanKindFrame);
        times.append(p.ms());
    }
    // Ascending times are presentation order, so index i is frame i.
    std::sort(times.begin(), times.end());
    QCOMPARE(times.size(), 62);

    // frame: ticks after the first frame -> ms, rounded down
    //  1:   3003 ->   33.37 ->   33
    // 14:  42042 ->  467.13 ->  467   (camera 09:59:59.967)
    // 15:  45045 ->  500.5  ->  500   (camera 10:00:00.000)
    // 29:  87087 ->  967.63 ->  967
    // 30:  90090 -> 1001.0  -> 1001
    // 59: 177177 -> 1968.63 -> 1968
    // 60: 180180 -> 2002.0  -> 2002
    const QVector<QPair<int, qint64>> byHand{{0, 0},     {1, 33},     {14, 467},   {15, 500},
                                              {29, 967}, {30, 1001}, {59, 1968}, {60, 2002}};
    for (const auto &frame : byHand)
        QCOMPARE(times[frame.first] - clockMs, frame.second);
    // The same two frames as instants: the camera clock reaches 10:00 at frame 15.
    QCOMPARE(times[14], msOf("2017-07-18T01:59:59.967Z"));
    QCOMPARE(times[15], msOf("2017-07-18T02:00:00.000Z"));
    // Both rows put frame 0 exactly at the clock, so neither the 500 ms empty edit nor the
    // 6006-tick B-frame delay shifts camera time. Example: frame 15 is 45045 / 90 = 500 ms, with
    // the .5 dropped.
    for (int i = 0; i < times.size(); ++i)
        QCOMPARE(times[i] - clockMs, qint64(i) * 3003 / 90);
}

void TestClipscanReader::hostileFilesFailCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<MakeFile>("make");
    QTest::addColumn<bool>("mustFailToOpen");
    QTest::addColumn<bool>("readsAllButRules");  // damage confined to the user data

    using Make = MakeFile;
    // An empty function writes no file; the missing, directory and pipe rows make theirs, or none,
    // in the test.
    QTest::newRow("missing file") << "missing.mp4" << Make() << true << false;
    QTest::newRow("empty file") << "empty.mp4" << Make([](QByteArray) { return QByteArray(); })
                                << true << false;
    QTest::newRow("text renamed .mp4")
        << "notes.mp4"
        << Make([](QByteArray) { return QByteArray("Shopping list: milk, eggs\n").repeated(200); })
        << true << false;
    QTest::newRow("first 64 bytes") << "head.mp4" << Make([](QByteArray b) { return b.left(64); })
                                    << true << false;
    QTest::newRow("truncated in half")
        << "half.mp4" << Make([](QByteArray b) { return b.left(b.size() / 2); }) << true << false;
    // The movie box comes last, so cutting 40 bytes leaves it incomplete.
    QTest::newRow("movie box cut short")
        << "cut.mp4" << Make([](QByteArray b) { return b.left(b.size() - 40); }) << true << false;
    // Damages bytes inside the movie box from 40 bytes past its type; opening may succeed, so only
    // the general checks apply.
    QTest::newRow("movie box scrambled") << "scrambled.mp4" << Make([](QByteArray b) {
        const int moov = b.lastIndexOf("moov");
        for (int i = moov + 40; i < b.size(); i += 7)
            b[i] = char(b[i] ^ 0x5a);
        return b;
    }) << false << false;
    // The rules box claims far more than the file holds; only the rules may be lost, and all 40
    // packets must still read.
    QTest::newRow("user data box claiming 2 GiB") << "hugebox.mp4" << Make([](QByteArray b) {
        const int type = b.lastIndexOf("jsRu");
        b.replace(type - 4, 4, QByteArray::fromHex("7fffffff"));
        return b;
    }) << false << true;
    QTest::newRow("16 million samples claimed by a few bytes") << "samples.mp4" << Make([](QByteArray b) {
        // Constant sample size 7, sample count 0x01000217.
        const int stsz = b.indexOf("stsz", b.lastIndexOf("moov"));
        b.replace(stsz + 8, 8, QByteArray::fromHex("0000000701000217"));
        return b;
    }) << true << false;
    QTest::newRow("directory") << "folder.mp4" << Make() << true << false;
    // Opened for reading, a pipe blocks until someone writes to it.
    QTest::newRow("named pipe") << "pipe.mp4" << Make() << true << false;
}

void TestClipscanReader::hostileFilesFailCleanly()
{
    QFETCH(QString, name);
    QFETCH(MakeFile, make);
    QFETCH(bool, mustFailToOpen);
    QFETCH(bool, readsAllButRules);

    if (make)
        QVERIFY(writeFile(path(name), make(baseBytes())));
    if (name == "folder.mp4")
        QVERIFY(QDir(m_dir.path()).mkdir(name));
    if (name == "pipe.mp4")
        QCOMPARE(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0);

    const ReadResult read = readRecording(path(name));
    QVERIFY(read.openStatus != 1000);  // never a reader together with a failure
    if (mustFailToOpen)
        QVERIFY(read.openStatus < 0);
    // 40 is the base recording's packet count: damage must never yield more packets than the
    // undamaged file.
    if (read.openStatus == 0) {
        // Reading ends as the interface says, with no more than the file holds.
        QVERIFY2(read.endStatus == 1 || read.endStatus < 0, qPrintable(QString::number(read.endStatus)));
        QVERIFY(read.packets.size() <= 40);
    }
    if (readsAllButRules) {
        QCOMPARE(read.openStatus, 0);
        QCOMPARE(read.endStatus, 1);
        QCOMPARE(read.packets.size(), 40);
        QVERIFY(!read.hasRules);
    }
    // No case may yield metadata text running past its packet.
    QVERIFY(!read.textOverrun);
}

void TestClipscanReader::cutShortWithTheMovieBoxFirstIsAReadError()
{
    const QString whole = path("progressive.mp4");
    // The movie box goes first, so half the file keeps the whole index but only part of the
    // samples.
    QCOMPARE(runSamplegen({"--out", whole, "--duration", "4", "--size", "160x120", "--moov-first"}),
             0);
    const ReadResult complete = readRecording(whole);
    QCOMPARE(complete.openStatus, 0);
    // The uncut file reads to a normal end, so the error below comes from the cut.
    QCOMPARE(complete.endStatus, 1);

    QFile file(whole);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(writeFile(path("progressive-cut.mp4"), file.read(file.size() / 2)));
    const ReadResult cut = readRecording(path("progressive-cut.mp4"));
    // The index survives, so opening succeeds and reading fails once samples run out, after some
    // packets.
    QCOMPARE(cut.openStatus, 0);
    QVERIFY2(cut.endStatus < 0, qPrintable(QString::number(cut.endStatus)));
    QVERIFY(!cut.packets.isEmpty());
    QVERIFY(cut.packets.size() < complete.packets.size());
}

void TestClipscanReader::readsTimedMetadataTracks()
{
    // The same recording with its metadata as a 'mett' track.
    const QByteArray converted = toTimedMetadataTrack(baseBytes());
    QVERIFY(!converted.isEmpty());
    QVERIFY(writeFile(path("mett.mp4"), converted));
    const ReadResult timedText = readRecording(m_base);
    const ReadResult timedMetadata = readRecording(path("mett.mp4"));
    QCOMPARE(timedMetadata.openStatus, 0);
    QVERIFY(!timedMetadata.textOverrun);
    QCOMPARE(timedMetadata.packets.size(), timedText.packets.size());
    int samples = 0;
    for (int i = 0; i < timedText.packets.size(); ++i) {
        const ReadPacket &a = timedText.packets[i];
        const ReadPacket &b = timedMetadata.packets[i];
        QCOMPARE(b.kind, a.kind);
        QCOMPARE(b.ms(), a.ms());
        if (a.kind == ClipscanKindMetadata) {
            // The two length-prefix bytes became spaces inside the sample, so the metadata text
            // now begins with them.
            QCOMPARE(b.text, "  " + a.text);
            ++samples;
        }
    }
    // The base recording holds 20 metadata samples over its 2 s.
    QCOMPARE(samples, 20);
}

void TestClipscanReader::opensNonAsciiPaths()
{
    // Non-ASCII and non-Latin-1 characters check that the UTF-16 path reaches the file system
    // intact.
    const QString file = path(QString::fromUtf8("Kamera – Tür 1 · 入口.mp4"));
    QVERIFY(QFile::copy(m_base, file));
    const ReadResult read = readRecording(file);
    QCOMPARE(read.openStatus, 0);
    QCOMPARE(read.packets.size(), 40);
    QVERIFY(read.hasRules);
}

void TestClipscanReader::rejectsInvalidArguments()
{
    const auto *base = reinterpret_cast<const char16_t *>(m_base.utf16());
    // A null out-pointer is refused.
    QVERIFY(Clipscan_InitialW(nullptr, base, 0) < 0);
    // A non-null garbage value shows that a refused open clears the reader.
    MediaReader *reader = reinterpret_cast<MediaReader *>(this);
    QVERIFY(Clipscan_InitialW(&reader, nullptr, 0) < 0);
    QVERIFY(reader == nullptr);
    // An unpaired high surrogate cannot be converted to a file name.
    const char16_t lonelySurrogate[] = {u'a', 0xD800, u'.', u'm', 0};
    QVERIFY(Clipscan_InitialW(&reader, lonelySurrogate, 0) < 0);
    const char16_t empty[] = {0};
    QVERIFY(Clipscan_InitialW(&reader, empty, 0) < 0);

    QCOMPARE(Clipscan_InitialW(&reader, base, 0), 0);
    QVERIFY(reader);
    // data points at a sentinel and size holds 77, to see what a failed lookup leaves.
    const uint8_t sentinel = 0;
    const uint8_t *data = &sentinel;
    uint32_t size = 77;
    QVERIFY(reader->getUserData(0x12345678, &data, &size) < 0);
    QCOMPARE(data, &sentinel);  // an absent tag leaves the pointer alone
    QVERIFY(reader->getUserData(ClipscanRulesTag, nullptr, &size) < 0);
    // A null out-pointer for the packet is refused with a nonzero status.
    QVERIFY(reader->readPacket(nullptr) != 0);
    reader->release();
}

void TestClipscanReader::keepsEndingAfterTheLastPacket()
{
    MediaReader *reader = nullptr;
    QCOMPARE(Clipscan_InitialW(&reader, reinterpret_cast<const char16_t *>(m_base.utf16()), 0), 0);
    MediaPacket *packet = nullptr;
    int packets = 0;
    // Counts only non-null packets, as readRecording does.
    while (reader->readPacket(&packet) == 0)
        packets += packet != nullptr;
    QCOMPARE(packets, 40);
    // Garbage again, to see the call clear it.
    packet = reinterpret_cast<MediaPacket *>(this);
    // Reading past the end keeps returning 1 and clears the packet pointer.
    QCOMPARE(reader->readPacket(&packet), 1);
    QVERIFY(packet == nullptr);
    reader->release();
}

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestClipscanReader)
#include "tst_clipscanreader.moc"
