// The recording-format helper shared by the reader, the playback cell and
// the generator: user data and clock, rewriting the movie box, seeking and
// metadata sample texts.
#include "recordingfixture.h"
#include "recordingformat.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Packet count and a hash over every packet's stream, time and data.
QByteArray packetDigest(const QString &path, int *count)
{
    clipscan::RecordingDemuxer demuxer;
    // An unopenable file yields an empty digest and leaves *count as it was, because the count is
    // only reset after the open succeeds.
    if (!demuxer.open(local(path)))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    AVPacket *pkt = av_packet_alloc();
    *count = 0;
    // Each packet adds its camera time in ms and its payload bytes to the hash. Equal digests
    // after a rewrite therefore mean that both the timing and the sample data survived.
    while (demuxer.readPacket(pkt) >= 0) {
        const qint64 ms = demuxer.cameraMs(*pkt);
        hash.addData(reinterpret_cast<const char *>(&ms), sizeof ms);
        hash.addData(reinterpret_cast<const char *>(pkt->data), pkt->size);
        ++*count;
        // Each packet is released before the next read, so readPacket always fills an empty packet
        // and no payload leaks.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    return hash.result();
}

}  // namespace

// Every slot reads m_base, which initTestCase generates once. Slots that write to a file work on a
// copy or on their own file, so the base stays unchanged for the slots that run after them.
class TestRecordingFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsUserDataAndClock();
    void addingUserDataKeepsTheSamples();
    void refusesWhenTheMovieBoxIsNotLast();
    void ignoresUnknownClockVersions_data();
    void ignoresUnknownClockVersions();
    void seeksToTheKeyFrameAtOrBefore_data();
    void seeksToTheKeyFrameAtOrBefore();
    void extractsMetadataTexts_data();
    void extractsMetadataTexts();

private:
    // All paths sit inside the temporary directory, which is deleted together with the test
    // object.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString copyOfBase(const QString &name) const;

    QTemporaryDir m_dir;
    QString m_base;  // 6 s, 10 fps: key frames at 0, 2 and 4 s
    // The same instant that initTestCase passes to the generator as --start with a +08:00 offset,
    // here expressed in UTC milliseconds.
    const qint64 m_startMs = QDateTime::fromString("2017-07-18T02:00:00.400Z", Qt::ISODateWithMs)
                                 .toMSecsSinceEpoch();
};

// The old copy is removed first because QFile::copy does not overwrite an existing file. An empty
// string signals that the copy failed.
QString TestRecordingFormat::copyOfBase(const QString &name) const
{
    QFile::remove(path(name));
    return QFile::copy(m_base, path(name)) ? path(name) : QString();
}

void TestRecordingFormat::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_base = path("base.mp4");
    // "--dst -1" is read back as dayLightSaving -1 in readsUserDataAndClock, and the +08:00 in
    // --start is read back as timeZoneOffset.
    QCOMPARE(runSamplegen({"--out", m_base, "--duration", "6", "--size", "96x64", "--people", "2",
                           "--start", "2017-07-18T10:00:00.400+08:00", "--dst", "-1"}),
             0);
}

void TestRecordingFormat::readsUserDataAndClock()
{
    clipscan::RecordingInfo info;
    std::string error;
    QVERIFY(clipscan::readRecordingInfo(local(m_base), &info, &error));
    // fromClockBox means the clock came from the recording's own clock user data and not from the
    // creation-time fallback that ignoresUnknownClockVersions exercises.
    QVERIFY(info.clock.fromClockBox);
    QCOMPARE(info.clock.firstSampleMs, m_startMs);
    // The offset is in seconds: 8 * 3600 matches the +08:00 of the generator's --start.
    QCOMPARE(info.clock.timeZoneOffset, 8 * 3600);
    QCOMPARE(info.clock.dayLightSaving, -1);
    // userData returns a pointer to the stored text, or null when the tag is absent.
    const std::string *rules = info.userData(clipscan::RulesTag);
    QVERIFY(rules);
    QVERIFY(QByteArray::fromStdString(*rules).startsWith("{\"Counting\":{\"Door\""));
    // The numeric tag is pinned here, so any change to RulesTag makes this test fail.
    QCOMPARE(clipscan::RulesTag, 0x7552736au);

    // A missing file must return false and fill the error text.
    QVERIFY(!clipscan::readRecordingInfo(local(path("absent.mp4")), &info, &error));
    QVERIFY(!error.empty());
}

void TestRecordingFormat::addingUserDataKeepsTheSamples()
{
    const QString file = copyOfBase("rewritten.mp4");
    int before = 0, after = 0;
    // The reference digest is taken before any rewrite.
    const QByteArray digest = packetDigest(file, &before);
    QVERIFY(before > 0);

    std::string error;
    // The payload of three NUL bytes checks that binary user data is kept at full length and is
    // not cut at the first NUL.
    QVERIFY(clipscan::addUserData(local(file), {{"jsRu", "{}"}, {"xtra", std::string(3, '\0')}},
                                  &error));
    // A second call with an existing type must replace that entry. The newer text is read back,
    // and the raw byte count below shows that no second copy was added.
    QVERIFY(clipscan::addUserData(local(file), {{"jsRu", "{\"Counting\":{}}"}}, &error));

    clipscan::RecordingInfo info;
    QVERIFY(clipscan::readRecordingInfo(local(file), &info));
    QCOMPARE(*info.userData(clipscan::RulesTag), std::string("{\"Counting\":{}}"));
    QCOMPARE(*info.userData(clipscan::tagFromType("xtra")), std::string(3, '\0'));
    QCOMPARE(info.clock.firstSampleMs, m_startMs);
    // Counting the type name in the raw file bytes distinguishes replacement (one occurrence) from
    // appending (two).
    QCOMPARE(fileBytes(file).count("jsRu"), 1);
    // The packets keep their count, camera times and payloads even though the movie box was
    // rewritten.
    QCOMPARE(packetDigest(file, &after), digest);
    QCOMPARE(after, before);
}

void TestRecordingFormat::refusesWhenTheMovieBoxIsNotLast()
{
    const QString file = copyOfBase("trailing.mp4");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        // Appends a small free box after the movie box, so the movie box is no longer the last box
        // in the file.
        f.write(QByteArray::fromHex("00000010") + "free" + QByteArray(8, 0));
    }
    const QByteArray before = fileBytes(file);
    std::string error;
    QVERIFY(!clipscan::addUserData(local(file), {{"jsRu", "{}"}}, &error));
    QVERIFY(!error.empty());
    // A refused rewrite must leave the file byte for byte unchanged.
    QCOMPARE(fileBytes(file), before);
    // A type name longer than four characters is also refused.
    QVERIFY(!clipscan::addUserData(local(file), {{"toolong", "{}"}}, &error));
}

void TestRecordingFormat::ignoresUnknownClockVersions_data()
{
    QTest::addColumn<QByteArray>("clock");
    QTest::addColumn<bool>("used");
    // The payload fields that follow the four-byte version header: an eight-byte value and then
    // two four-byte values. The accepted rows expect them back as firstSampleMs, timeZoneOffset
    // and dayLightSaving.
    const QByteArray fields = QByteArray::fromHex("0000015D5476F0A0" "00007080" "00000001");
    QTest::newRow("version 0") << QByteArray(4, 0) + fields << true;
    // Extra bytes after the known fields do not stop a version-0 clock from being used.
    QTest::newRow("version 0, longer payload") << QByteArray(4, 0) + fields + "more" << true;
    // A nonzero version header means the clock is ignored and the fallback applies.
    QTest::newRow("version 1") << QByteArray::fromHex("01000000") + fields << false;
    // left(12) drops the last four-byte field, so the payload is too short and is ignored.
    QTest::newRow("cut short") << QByteArray(4, 0) + fields.left(12) << false;
}

void TestRecordingFormat::ignoresUnknownClockVersions()
{
    QFETCH(QByteArray, clock);
    QFETCH(bool, used);
    const QString file = path("clock.mp4");
    // One file is reused for every row, so it is removed before the generator writes it again.
    QFile::remove(file);
    // --no-clock leaves the clock box added below as the only one. --start sets the creation time
    // that the fallback branch compares against.
    QCOMPARE(runSamplegen({"--out", file, "--duration", "1", "--size", "96x64", "--no-clock",
                           "--start", "2021-06-01T12:00:00.000Z"}),
             0);
    QVERIFY(clipscan::addUserData(local(file), {{"clck", clock.toStdString()}}));
    clipscan::RecordingInfo info;
    QVERIFY(clipscan::readRecordingInfo(local(file), &info));
    QCOMPARE(info.clock.fromClockBox, used);
    if (used) {
        QCOMPARE(info.clock.firstSampleMs, Q_INT64_C(0x15D5476F0A0));
        QCOMPARE(info.clock.timeZoneOffset, 0x7080);
        QCOMPARE(info.clock.dayLightSaving, 1);
    } else {
        // The movie's creation time, whole seconds, zone 0.
        QCOMPARE(info.clock.firstSampleMs,
                 QDateTime::fromString("2021-06-01T12:00:00Z", Qt::ISODate).toMSecsSinceEpoch());
        QCOMPARE(info.clock.timeZoneOffset, 0);
        QCOMPARE(info.clock.dayLightSaving, 0);
    }
}

void TestRecordingFormat::seeksToTheKeyFrameAtOrBefore_data()
{
    QTest::addColumn<qint64>("target");
    QTest::addColumn<qint64>("keyFrame");
    QTest::newRow("start") << qint64(0) << qint64(0);
    QTest::newRow("between key frames") << qint64(3500) << qint64(2000);
    QTest::newRow("on a key frame") << qint64(4000) << qint64(4000);
    // One millisecond before a key frame still selects the previous key frame.
    QTest::newRow("just before a key frame") << qint64(3999) << qint64(2000);
    // A target beyond the 6 s recording lands on the last key frame, at 4 s.
    QTest::newRow("past the end") << qint64(60000) << qint64(4000);
}

void TestRecordingFormat::seeksToTheKeyFrameAtOrBefore()
{
    QFETCH(qint64, target);
    QFETCH(qint64, keyFrame);
    clipscan::RecordingDemuxer demuxer;
    QVERIFY(demuxer.open(local(m_base)));
    const int video = demuxer.videoStream();
    // Converting a camera time to a stream timestamp and back returns the same ms for every row,
    // including the one past the end.
    QCOMPARE(demuxer.cameraMs(video, demuxer.streamTimestamp(video, m_startMs + target)),
             m_startMs + target);
    QVERIFY(demuxer.seek(m_startMs + target));
    AVPacket *pkt = av_packet_alloc();
    // Skips the non-video packets after the seek until the first video packet, which must be the
    // chosen key frame.
    while (demuxer.readPacket(pkt) >= 0 && demuxer.kindOf(*pkt) != clipscan::PacketKind::Video)
        av_packet_unref(pkt);
    QCOMPARE(demuxer.cameraMs(*pkt), m_startMs + keyFrame);
    QVERIFY(pkt->flags & AV_PKT_FLAG_KEY);
    av_packet_free(&pkt);
}

void TestRecordingFormat::extractsMetadataTexts_data()
{
    QTest::addColumn<bool>("timedText");
    QTest::addColumn<QByteArray>("sample");
    QTest::addColumn<QByteArray>("text");  // null: no text

    // A timed-text sample starts with a two-byte big-endian length, here 2, followed by that many
    // bytes of text.
    QTest::newRow("timed text") << true << QByteArray::fromHex("0002") + "{}" << QByteArray("{}");
    // Bytes after the counted text are not part of the result.
    QTest::newRow("timed text with a modifier box after the text")
        << true << QByteArray::fromHex("0002") + "{}" + QByteArray::fromHex("0000000873747968")
        << QByteArray("{}");
    // A zero length is an empty gap sample and carries no text.
    QTest::newRow("timed-text gap") << true << QByteArray::fromHex("0000") << QByteArray();
    // A length prefix larger than the bytes that follow it is refused rather than read past the
    // sample.
    QTest::newRow("length past the sample")
        << true << QByteArray::fromHex("0010") + "{}" << QByteArray();
    // A single byte is too short to hold the length field.
    QTest::newRow("one byte") << true << QByteArray::fromHex("00") << QByteArray();
    QTest::newRow("timed metadata") << false << QByteArray("{\"a\":1}") << QByteArray("{\"a\":1}");
    // Timed metadata has no prefix. Trailing NULs are trimmed from the text.
    QTest::newRow("timed metadata with NULs at the end")
        << false << QByteArray("{}") + QByteArray(3, 0) << QByteArray("{}");
    // Nothing is left once the NULs are trimmed, so no text is reported.
    QTest::newRow("timed metadata of NULs only") << false << QByteArray(4, 0) << QByteArray();
}

void TestRecordingFormat::extractsMetadataTexts()
{
    QFETCH(bool, timedText);
    QFETCH(QByteArray, sample);
    QFETCH(QByteArray, text);
    // Timed-text rows use the base recording. Timed-metadata rows use a copy converted by
    // toTimedMetadataTrack.
    QString file = m_base;
    if (!timedText) {
        file = path("timedmetadata.mp4");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(toTimedMetadataTrack(fileBytes(m_base)));
    }
    clipscan::RecordingDemuxer demuxer;
    QVERIFY(demuxer.open(local(file)));
    QVERIFY(demuxer.metadataStream() >= 0);
    // The payload offset is the length prefix of timed text (2 bytes), or 0 for timed metadata.
    QCOMPARE(demuxer.metadataPayloadOffset(), size_t(timedText ? 2 : 0));

    AVPacket *pkt = av_packet_alloc();
    // The packet is built by hand, so each row's bytes reach metadataText without a file having to
    // contain them.
    QCOMPARE(av_new_packet(pkt, sample.size()), 0);
    memcpy(pkt->data, sample.constData(), size_t(sample.size()));
    pkt->stream_index = demuxer.metadataStream();
    std::string_view found;
    const bool ok = demuxer.metadataText(*pkt, &found);
    QCOMPARE(ok, !text.isNull());
    if (ok)
        QCOMPARE(QByteArray(found.data(), int(found.size())), text);
    // The same bytes tagged as the video stream must not be parsed as metadata.
    pkt->stream_index = demuxer.videoStream();
    QVERIFY(!demuxer.metadataText(*pkt, &found));
    av_packet_free(&pkt);
}

QTEST_GUILESS_MAIN(TestRecordingFormat)
#include "tst_recordingformat.moc"
