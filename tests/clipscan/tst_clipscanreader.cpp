// The Clipscan reader over recordings made by the generator, and over files
// that are not recordings.
#include "clipscan.h"
#include "recordingfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Turns the bytes of a good recording into the file under test.
using MakeFile = std::function<QByteArray(QByteArray)>;
Q_DECLARE_METATYPE(MakeFile)

class TestClipscanReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsPacketsWithCameraTimes_data();
    void readsPacketsWithCameraTimes();
    void fallsBackToCreationTimeWithoutClockOrRules();
    void hostileFilesFailCleanly_data();
    void hostileFilesFailCleanly();
    void readsTimedMetadataTracks();
    void opensNonAsciiPaths();
    void rejectsInvalidArguments();
    void keepsEndingAfterTheLastPacket();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QByteArray baseBytes() const;

    QTemporaryDir m_dir;
    QString m_base;  // a 2 s recording shared by several tests
};

namespace {

qint64 msOf(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

QJsonObject jsonObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError ? doc.object() : QJsonObject();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

void TestClipscanReader::initTestCase()
{
    QVERIFY2(QFile::exists(samplegenPath()), "COUNTPROOF_SAMPLEGEN must name the generator");
    QVERIFY(m_dir.isValid());
    m_base = path("base.mp4");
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

    QTest::newRow("mp4, zone from the start time")
        << "zone.mp4" << 10 << QStringList{"--start", "2017-07-18T10:00:00.400+08:00"}
        << msOf("2017-07-18T02:00:00.400Z") << 8 * 3600 << 0;
    QTest::newRow("3gp, 30 fps across a second boundary, daylight saving")
        << "dst.3gp" << 30
        << QStringList{"--start", "2021-03-28T01:59:59.950+01:00", "--dst", "1"}
        << msOf("2021-03-28T00:59:59.950Z") << 3600 << 1;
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
    QCOMPARE(read.endStatus, 1);
    QVERIFY(!read.textOverrun);

    QVERIFY(read.hasRules);
    const QJsonArray line = jsonObject(read.rules)["Counting"].toObject()["Door"].toObject()["Line"]
                                .toArray()[0]
                                .toArray();
    QCOMPARE(line.size(), 3);
    QCOMPARE(line[1].toObject()["y"].toInt(), 5000);

    QVector<ReadPacket> video, metadata;
    for (const ReadPacket &p : read.packets) {
        QCOMPARE(p.timeZoneOffset, zone);
        QCOMPARE(p.dayLightSaving, dst);
        QVERIFY(p.milliSecond >= 0 && p.milliSecond < 1000);
        if (p.kind == ClipscanKindKeyFrame || p.kind == ClipscanKindFrame)
            video.append(p);
        else if (p.kind == ClipscanKindMetadata)
            metadata.append(p);
        else
            QFAIL(qPrintable(QString("unexpected kind %1").arg(p.kind)));
    }
    QCOMPARE(video.size(), seconds * fps);
    QCOMPARE(metadata.size(), seconds * fps);
    QCOMPARE(video.first().kind, uint32_t(ClipscanKindKeyFrame));
    QCOMPARE(video[1].kind, uint32_t(ClipscanKindFrame));
    for (int i = 0; i < video.size(); ++i) {
        const qint64 expected = startMs + qint64(i) * 1000 / fps;
        QCOMPARE(video[i].ms(), expected);
        QCOMPARE(metadata[i].ms(), expected);
        QVERIFY(video[i].size > 0);
        const QJsonObject sample = jsonObject(metadata[i].text);
        QCOMPARE(sample["Tag"].toString(), QString("MetaData"));
        QCOMPARE(QDateTime::fromString(sample["Time"].toString(), Qt::ISODateWithMs)
                     .toMSecsSinceEpoch(),
                 expected);
    }
}

void TestClipscanReader::fallsBackToCreationTimeWithoutClockOrRules()
{
    const QString file = path("bare.mp4");
    QCOMPARE(runSamplegen({"--out", file, "--duration", "1", "--size", "160x120", "--no-rules",
                           "--no-clock", "--start", "2020-01-02T03:04:05.678Z", "--tz-offset",
                           "7200", "--dst", "1"}),
             0);
    const ReadResult read = readRecording(file);
    QCOMPARE(read.openStatus, 0);
    QVERIFY(!read.hasRules);
    QVERIFY(read.packets.size() >= 20);
    // The movie header keeps whole seconds; zone and daylight saving are 0.
    const qint64 created = msOf("2020-01-02T03:04:05Z");
    int frame = 0;
    for (const ReadPacket &p : read.packets) {
        QCOMPARE(p.timeZoneOffset, 0);
        QCOMPARE(p.dayLightSaving, 0);
        if (p.kind != ClipscanKindMetadata)
            QCOMPARE(p.ms(), created + 100 * frame++);
    }
}

void TestClipscanReader::hostileFilesFailCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<MakeFile>("make");
    QTest::addColumn<bool>("mustFailToOpen");

    using Make = MakeFile;
    QTest::newRow("missing file") << "missing.mp4" << Make() << true;
    QTest::newRow("empty file") << "empty.mp4" << Make([](QByteArray) { return QByteArray(); })
                                << true;
    QTest::newRow("text renamed .mp4")
        << "notes.mp4"
        << Make([](QByteArray) { return QByteArray("Shopping list: milk, eggs\n").repeated(200); })
        << true;
    QTest::newRow("first 64 bytes") << "head.mp4" << Make([](QByteArray b) { return b.left(64); })
                                    << true;
    QTest::newRow("truncated in half")
        << "half.mp4" << Make([](QByteArray b) { return b.left(b.size() / 2); }) << true;
    QTest::newRow("movie box cut short")
        << "cut.mp4" << Make([](QByteArray b) { return b.left(b.size() - 40); }) << true;
    QTest::newRow("movie box scrambled") << "scrambled.mp4" << Make([](QByteArray b) {
        const int moov = b.lastIndexOf("moov");
        for (int i = moov + 40; i < b.size(); i += 7)
            b[i] = char(b[i] ^ 0x5a);
        return b;
    }) << false;
    QTest::newRow("user data box claiming 2 GiB") << "hugebox.mp4" << Make([](QByteArray b) {
        const int type = b.lastIndexOf("jsRu");
        b.replace(type - 4, 4, QByteArray::fromHex("7fffffff"));
        return b;
    }) << false;
    QTest::newRow("16 million samples claimed by a few bytes") << "samples.mp4" << Make([](QByteArray b) {
        // Constant sample size 7, sample count 0x01000217.
        const int stsz = b.indexOf("stsz", b.lastIndexOf("moov"));
        b.replace(stsz + 8, 8, QByteArray::fromHex("0000000701000217"));
        return b;
    }) << true;
    QTest::newRow("directory") << "folder.mp4" << Make() << true;
}

void TestClipscanReader::hostileFilesFailCleanly()
{
    QFETCH(QString, name);
    QFETCH(MakeFile, make);
    QFETCH(bool, mustFailToOpen);

    if (make)
        QVERIFY(writeFile(path(name), make(baseBytes())));
    if (name == "folder.mp4")
        QVERIFY(QDir(m_dir.path()).mkdir(name));

    const ReadResult read = readRecording(path(name));
    QVERIFY(read.openStatus != 1000);  // never a reader together with a failure
    if (mustFailToOpen)
        QVERIFY(read.openStatus < 0);
    else if (read.openStatus == 0)
        QVERIFY(read.endStatus != 0);
    QVERIFY(!read.textOverrun);
}

void TestClipscanReader::readsTimedMetadataTracks()
{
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
            QCOMPARE(b.text, "  " + a.text);
            ++samples;
        }
    }
    QCOMPARE(samples, 20);
}

void TestClipscanReader::opensNonAsciiPaths()
{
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
    QVERIFY(Clipscan_InitialW(nullptr, base, 0) < 0);
    MediaReader *reader = reinterpret_cast<MediaReader *>(this);
    QVERIFY(Clipscan_InitialW(&reader, nullptr, 0) < 0);
    QVERIFY(reader == nullptr);
    const char16_t lonelySurrogate[] = {u'a', 0xD800, u'.', u'm', 0};
    QVERIFY(Clipscan_InitialW(&reader, lonelySurrogate, 0) < 0);
    const char16_t empty[] = {0};
    QVERIFY(Clipscan_InitialW(&reader, empty, 0) < 0);

    QCOMPARE(Clipscan_InitialW(&reader, base, 0), 0);
    QVERIFY(reader);
    const uint8_t sentinel = 0;
    const uint8_t *data = &sentinel;
    uint32_t size = 77;
    QVERIFY(reader->getUserData(0x12345678, &data, &size) < 0);
    QCOMPARE(data, &sentinel);  // an absent tag leaves the pointer alone
    QVERIFY(reader->getUserData(ClipscanRulesTag, nullptr, &size) < 0);
    QVERIFY(reader->readPacket(nullptr) != 0);
    reader->release();
}

void TestClipscanReader::keepsEndingAfterTheLastPacket()
{
    MediaReader *reader = nullptr;
    QCOMPARE(Clipscan_InitialW(&reader, reinterpret_cast<const char16_t *>(m_base.utf16()), 0), 0);
    MediaPacket *packet = nullptr;
    int packets = 0;
    while (reader->readPacket(&packet) == 0)
        packets += packet != nullptr;
    QCOMPARE(packets, 40);
    packet = reinterpret_cast<MediaPacket *>(this);
    QCOMPARE(reader->readPacket(&packet), 1);
    QVERIFY(packet == nullptr);
    reader->release();
}

QTEST_GUILESS_MAIN(TestClipscanReader)
#include "tst_clipscanreader.moc"
