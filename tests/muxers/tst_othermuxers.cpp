// Recordings that FFmpeg and GStreamer write from a generator recording:
// B-frames, frame times that are not whole milliseconds, stream-copy
// remuxes, fragments and a fragmented file cut short. The import's start,
// end and counting records, and the sample the playback cell hands the
// overlay for each frame, must equal the file's content as ffprobe reads it.
#include "clipscan.h"
#include "decodeworker.h"
#include "logcapture.h"
#include "probedrecording.h"
#include "recordingfixture.h"
#include "recordinginfo.h"
#include "videoimporter.h"

#include <QDateTime>
#include <QtTest>


namespace {

// The camera time of presentation time 0 given to every probe; it is the same instant as the
// generator's --start in initTestCase, so probed camera times line up with the import's.
const qint64 ClockMs = QDateTime::fromString("2024-05-01T10:00:00Z", Qt::ISODate).toMSecsSinceEpoch();

// An ISO box: a 4-byte big-endian size covering the header and payload, then the 4-character type.
QByteArray box(const char *type, const QByteArray &payload)
{
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(quint32(8 + payload.size()), b.data());
    return b + QByteArray(type, 4) + payload;
}

// One line per record, so a failed string comparison shows the record that differs.
QString describe(const QVector<CountingRecord> &records)
{
    QStringList lines;
    for (const CountingRecord &r : records)
        lines << QStringLiteral("%1 %2 in %3 out %4").arg(r.rule).arg(r.timestamp).arg(r.in).arg(r.out);
    return lines.join('\n');
}

// The counting records of an import, without the zero records at the ends.
QVector<CountingRecord> importedRecords(const VideoImporter::Reply &reply)
{
    QVector<CountingRecord> records;
    for (auto it = reply.timelines.cbegin(); it != reply.timelines.cend(); ++it) {
        const QString rule = it.key().section('@', 0, 0);
        for (const TimelineRecord &r : it.value().records)
            if (r.in != 0 || r.out != 0)
                records.append({rule, r.timestamp, int(r.in), int(r.out)});
    }
    return records;
}

// Stable, so each rule's records keep their time order. Timelines come grouped by rule while
// probed records come in sample order, and sorting by rule makes the two lists comparable.
QVector<CountingRecord> sortedByRule(QVector<CountingRecord> records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const CountingRecord &a, const CountingRecord &b) { return a.rule < b.rule; });
    return records;
}

}  // namespace

class TestOtherMuxers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readAsTheirContentSays_data();
    void readAsTheirContentSays();
    void remuxKeepsTheMetadataWhereItWas();
    void cutFragmentKeepsTheCompleteOnes_data();
    void cutFragmentKeepsTheCompleteOnes();
    void cutMovieBoxIsRefused();
    void elementFormIsToldOncePerFile();

private:
    QString make(const QString &name, const QString &tool, const QStringList &arguments);
    void checkImportAndCell(const QString &path, const ProbedRecording &expected);

    // Holds the generator's recording and every file made from it.
    QTemporaryDir m_dir;
    // The generator's recording that every tool reads through @in.
    QString m_base;
    QByteArray m_userData;  // the generator's jsRu and clck boxes
    // The base recording as probed; readAsTheirContentSays picks its cut frames from its samples.
    ProbedRecording m_baseProbe;
};

// Replaces @in and @out in the tool's arguments, then adds m_userData to the output's movie box.
// An empty string means a failure, and the message goes to the test log.
QString TestOtherMuxers::make(const QString &name, const QString &tool, const QStringList &arguments)
{
    const QString out = m_dir.filePath(name);
    QString error;
    QStringList args = arguments;
    args.replaceInStrings("@in", m_base);
    args.replaceInStrings("@out", out);
    if (!runTool(tool, args, &error)) {
        qWarning().noquote() << error;
        return QString();
    }
    if (!addUserDataAnywhere(out, m_userData, &error)) {
        qWarning().noquote() << error;
        return QString();
    }
    return out;
}

void TestOtherMuxers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_base = m_dir.filePath("base.mp4");
    // Four seconds at 30 fps with six people, starting at the same instant as ClockMs.
    QCOMPARE(runSamplegen({"--out", m_base, "--duration", "4", "--fps", "30", "--size", "160x120",
                           "--people", "6", "--start", "2024-05-01T10:00:00Z", "--flow-path"}),
             0);
    clipscan::RecordingInfo info;
    QVERIFY(clipscan::readRecordingInfo(m_base.toStdString(), &info));
    QVERIFY(info.userData(clipscan::RulesTag) && info.userData(clipscan::ClockTag));
    // Copies both user-data values of the base into boxes, so make can add them to each tool's
    // output.
    m_userData = box("jsRu", QByteArray::fromStdString(*info.userData(clipscan::RulesTag)))
                 + box("clck", QByteArray::fromStdString(*info.userData(clipscan::ClockTag)));
    QString error;
    QVERIFY2(probeRecording(m_base, ClockMs, &m_baseProbe, &error), qPrintable(error));
    // The base must contain counting records, or the cases below would compare empty lists.
    QVERIFY(!m_baseProbe.countingRecords().isEmpty());
}

void TestOtherMuxers::checkImportAndCell(const QString &path, const ProbedRecording &expected)
{
    LogCapture log;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(path);
    QVERIFY(!reply.error);
    // The reply splits times into seconds and milliseconds; joined, they must equal the probed
    // camera times.
    QCOMPARE(reply.startTimestamp * 1000 + reply.startMilliSecond, expected.startMs());
    QCOMPARE(reply.endTimestamp * 1000 + reply.endMilliSecond, expected.endMs());
    QCOMPARE(describe(sortedByRule(importedRecords(reply))),
             describe(sortedByRule(expected.countingRecords())));
    for (const Timeline &timeline : reply.timelines) {
        // Each timeline begins and ends with a record at the recording's start and end.
        QCOMPARE(timeline.records.first().timestamp, expected.startMs());
        QCOMPARE(timeline.records.last().timestamp, expected.endMs());
    }

    // Every frame through the playback cell's decoder, with its sample.
    viewcell::DecodeWorker worker([] {});
    viewcell::PlaybackPlan plan;
    plan.entries.append({path, expected.startMs(), expected.endMs(), 1});
    plan.startMs = expected.startMs();
    worker.start(plan);
    QVector<viewcell::DecodedFrame> frames;
    QElapsedTimer patience;
    patience.start();
    while (!worker.atEnd() && patience.elapsed() < 60000) {
        viewcell::DecodedFrame frame;
        if (worker.take(&frame))
            frames.append(frame);
        else
            QThread::msleep(2);
    }
    const QVector<const ProbedSample *> samples = expected.samplePerFrame();
    // samplePerFrame gives one entry per probed frame, so the decoded frame count must equal the
    // probed frame count.
    QCOMPARE(frames.size(), samples.size());
    for (int i = 0; i < frames.size(); ++i) {
        const ProbedSample *sample = samples[i];
        QVERIFY(sample);
        QVERIFY2(frames[i].metadata, qPrintable(QStringLiteral("frame %1 has no sample").arg(i)));
        // Frames are matched by position, so the cell must deliver them in presentation order,
        // each with the sample that samplePerFrame picks.
        QCOMPARE(frames[i].metadata->cameraMs, sample->cameraMs);
        QCOMPARE(frames[i].metadata->json.value("Time").toString(),
                 sample->json.value("Time").toString());
    }
}

void TestOtherMuxers::readAsTheirContentSays_data()
{
    QTest::addColumn<QString>("tool");
    // Arguments for a cut after frame k: @in, @out and %1 = k + 1 frames.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("framesPerCycle");  // which counting frames show the case
    QTest::addColumn<QList<int>>("cases");
    QTest::addColumn<bool>("lastPacketIsB");
    QTest::addColumn<bool>("lastSampleAfterItsFrame");
    QTest::addColumn<bool>("countInLastFrame");  // the fixture is cut after a counting frame

    const QStringList ffmpeg{"-hide_banner", "-loglevel", "error", "-y", "-i", "@in", "-map", "0",
                             "-frames:v", "%1", "-frames:s", "%1"};
    // Groups of pictures ending "B B P" in display order: the last packet
    // read is a B-frame before the last frame.
    QTest::newRow("ffmpeg, B-frames")
        << "ffmpeg"
        << ffmpeg + QStringList{"-c:v", "libx264", "-preset", "veryfast", "-threads", "1", "-bf",
                                "2", "-g", "14", "-x264-params", "b-adapt=0", "-c:s", "copy",
                                "@out"}
        << 1 << QList<int>{0} << true << false << true;
    // Video at 30000/1001 in a 30000 Hz track, text at 1000 Hz rounded to
    // the nearest millisecond: frame k's sample 1 ms after it where
    // 11k mod 30 >= 15.
    QTest::newRow("ffmpeg, 29.97 fps, text at 1000 Hz")
        << "ffmpeg"
        << ffmpeg + QStringList{"-c", "copy", "-bsf:v", "setts=ts=N*1001:duration=1001:time_base=1/30000",
                                "-bsf:s",
                                "setts=ts=round(N*1001/30):duration=round((N+1)*1001/30)-round(N*1001/30)"
                                ":time_base=1/1000",
                                "-video_track_timescale", "30000", "@out"}
        << 30 << QList<int>{15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29} << false
        << true << true;
    // 30 fps in a 90 kHz track: frame k's sample 1 ms after it where k mod 3 = 2.
    QTest::newRow("ffmpeg, 30 fps at 90 kHz, text at 1000 Hz")
        << "ffmpeg"
        << ffmpeg + QStringList{"-c", "copy", "-bsf:v", "setts=ts=N*3000:duration=3000:time_base=1/90000",
                                "-bsf:s",
                                "setts=ts=round(N*100/3):duration=round((N+1)*100/3)-round(N*100/3)"
                                ":time_base=1/1000",
                                "-video_track_timescale", "90000", "@out"}
        << 3 << QList<int>{2} << false << true << true;
    // Whole recordings.
    const QStringList whole{"-hide_banner", "-loglevel", "error", "-y", "-i", "@in", "-map", "0"};
    QTest::newRow("ffmpeg -c copy")
        << "ffmpeg" << whole + QStringList{"-c", "copy", "@out"} << 1 << QList<int>{0} << false
        << false << false;
    QTest::newRow("ffmpeg -c copy, fragmented")
        << "ffmpeg"
        << whole + QStringList{"-c", "copy", "-movflags", "frag_keyframe+empty_moov", "@out"} << 1
        << QList<int>{0} << false << false << false;
    QTest::newRow("gstreamer mp4mux, fragmented")
        << "gst-launch-1.0"
        << QStringList{"-q", "filesrc", "location=@in", "!", "qtdemux", "name=d", "d.video_0", "!",
                       "queue", "!", "h264parse", "!", "mp4mux", "name=m", "fragment-duration=1000",
                       "!", "filesink", "location=@out", "d.subtitle_0", "!", "queue", "!",
                       "m.subtitle_0"}
        << 1 << QList<int>{0} << false << false << false;
}

void TestOtherMuxers::readAsTheirContentSays()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(int, framesPerCycle);
    QFETCH(QList<int>, cases);
    QFETCH(bool, lastPacketIsB);
    QFETCH(bool, lastSampleAfterItsFrame);

    QFETCH(bool, countInLastFrame);

    // Cut so that the last frame carries a count; of the counting frames
    // that fit, the last one whose fixture shows its case.
    QVector<int> candidates;
    // Sample index k stands for frame k. For the 29.97 fps row the phase is 11k mod 30, per that
    // row's comment; otherwise it is k mod framesPerCycle. For example, k = 5 in the 90 kHz row
    // gives 5 mod 3 = 2, which is in cases.
    for (int k = m_baseProbe.samples.size() - 1; k >= 0; --k) {
        const int phase = framesPerCycle == 30 ? (11 * k) % 30 : k % framesPerCycle;
        // Only samples with Data are counting frames; the scan runs from the last one backward, so
        // later cuts are tried first.
        if (m_baseProbe.samples[k].json.contains("Data") && cases.contains(phase))
            candidates.append(k);
    }
    QVERIFY2(!candidates.isEmpty(), "no counting frame shows the case; change the generator's options");
    // Every run of characters other than lowercase letters and digits becomes '-': "ffmpeg,
    // B-frames" gives "ffmpeg-frames.mp4".
    const QString name = QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z0-9]+"), "-")
                         + ".mp4";
    QString path;
    ProbedRecording probed;
    // Tries at most six cuts, keeping k + 1 frames, and stops at the first whose ending matches
    // lastPacketIsB. If none matches, the last one tried remains and the checks below fail.
    for (int cut : candidates.mid(0, 6)) {
        path = make(name, tool, QStringList(arguments).replaceInStrings("%1", QString::number(cut + 1)));
        QVERIFY(!path.isEmpty());
        QString error;
        QVERIFY2(probeRecording(path, ClockMs, &probed, &error), qPrintable(error));
        if ((probed.lastDecodedPts < probed.largestPts) == lastPacketIsB)
            break;
    }
    // The fixture shows what it is made for.
    const QVector<CountingRecord> records = probed.countingRecords();
    QVERIFY(!records.isEmpty());
    // The last record must land on the end time, which countingRecords reaches by clamping when
    // the sample lies after the frame.
    if (countInLastFrame)
        QCOMPARE(records.last().timestamp, probed.endMs());
    QCOMPARE(probed.lastDecodedPts < probed.largestPts, lastPacketIsB);
    if (lastSampleAfterItsFrame)
        QCOMPARE(probed.samples.last().cameraMs, probed.endMs() + 1);

    checkImportAndCell(path, probed);
}

void TestOtherMuxers::remuxKeepsTheMetadataWhereItWas()
{
    // Once as a plain remux and once fragmented, both stream copies.
    for (const QString &flags : {QString(), QStringLiteral("frag_keyframe+empty_moov")}) {
        QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-i", "@in", "-map", "0",
                         "-c", "copy"};
        if (!flags.isEmpty())
            args << "-movflags" << flags;
        const QString path = make(flags.isEmpty() ? "remux.mp4" : "remux-frag.mp4", "ffmpeg",
                                  args << "@out");
        QVERIFY(!path.isEmpty());  // FFmpeg used to abort on the fragmented remux
        ProbedRecording probed;
        QString error;
        QVERIFY2(probeRecording(path, ClockMs, &probed, &error), qPrintable(error));
        QCOMPARE(probed.samples.size(), m_baseProbe.samples.size());
        // Every sample keeps the base's camera time and JSON, in the same order.
        for (int i = 0; i < probed.samples.size(); ++i) {
            QCOMPARE(probed.samples[i].cameraMs, m_baseProbe.samples[i].cameraMs);
            QCOMPARE(probed.samples[i].json, m_baseProbe.samples[i].json);
        }
    }
}

void TestOtherMuxers::cutFragmentKeepsTheCompleteOnes_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("ffmpeg") << "ffmpeg"
                            << QStringList{"-hide_banner", "-loglevel", "error", "-y", "-i", "@in",
                                           "-map", "0", "-c", "copy", "-movflags",
                                           "frag_keyframe+empty_moov", "@out"};
    QTest::newRow("gstreamer")
        << "gst-launch-1.0"
        << QStringList{"-q", "filesrc", "location=@in", "!", "qtdemux", "name=d", "d.video_0", "!",
                       "queue", "!", "h264parse", "!", "mp4mux", "name=m", "fragment-duration=1000",
                       "!", "filesink", "location=@out", "d.subtitle_0", "!", "queue", "!",
                       "m.subtitle_0"};
}

void TestOtherMuxers::cutFragmentKeepsTheCompleteOnes()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const QString path = make(QStringLiteral("cut-%1.mp4").arg(QTest::currentDataTag()), tool,
                              arguments);
    QVERIFY(!path.isEmpty());
    ProbedRecording whole;
    QString error;
    QVERIFY2(probeRecording(path, ClockMs, &whole, &error), qPrintable(error));

    // The power fails while the last fragment's samples are written: one
    // byte into its last video sample.
    qint64 lastVideo = -1;
    // The largest file offset among the frames is where the last video sample starts.
    for (const ProbedFrame &frame : whole.frames)
        lastVideo = std::max(lastVideo, frame.pos);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    qint64 lastMoof = -1;
    // Walks the top-level boxes up to that sample; lastMoof ends at the header of the fragment
    // that holds it.
    for (qint64 at = 0; at + 8 <= bytes.size() && at < lastVideo;) {
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + at);
        if (bytes.mid(int(at) + 4, 4) == "moof")
            lastMoof = at;
        if (size < 8)
            break;
        at += size;
    }
    QVERIFY(lastMoof > 0 && lastVideo > lastMoof);
    // Cuts the file one byte into that sample.
    QVERIFY(file.resize(lastVideo + 1));
    file.close();

    // The whole fragment that the cut runs into is lost: only frames and samples starting before
    // its moof are expected.
    const ProbedRecording kept = whole.keptBefore(lastMoof);
    QVERIFY(kept.frames.size() > 0 && kept.frames.size() < whole.frames.size());
    LogCapture log(LogCapture::WarningsOnly);
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(path);
    QVERIFY(!reply.error);
    QCOMPARE(reply.endTimestamp * 1000 + reply.endMilliSecond, kept.endMs());
    QCOMPARE(describe(sortedByRule(importedRecords(reply))),
             describe(sortedByRule(kept.countingRecords())));
    // The warning names the file and the camera time it was kept up to.
    const QString until = QDateTime::fromMSecsSinceEpoch(kept.endMs(), Qt::OffsetFromUTC, 0)
                              .toString(Qt::ISODateWithMs);
    QVERIFY2(reply.warning.contains(QFileInfo(path).fileName()), qPrintable(reply.warning));
    QVERIFY2(reply.warning.contains(until), qPrintable(reply.warning));
    // The same warning must also reach the log.
    QVERIFY2(LogCapture::messages().contains(reply.warning),
             qPrintable(LogCapture::messages().join('\n')));
}

void TestOtherMuxers::cutMovieBoxIsRefused()
{
    const QString path = make("cut-moov.mp4", "ffmpeg",
                              {"-hide_banner", "-loglevel", "error", "-y", "-i", "@in", "-map", "0",
                               "-c", "copy", "-movflags", "frag_keyframe+empty_moov", "@out"});
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // The first "moov" bytes in the file; 4 bytes earlier is the box's size field.
    const int moov = bytes.indexOf("moov") - 4;
    QVERIFY(moov > 0);
    // Keeps half the movie box, so the file has no complete moov at all.
    QVERIFY(file.resize(moov + qFromBigEndian<quint32>(bytes.constData() + moov) / 2));
    file.close();
    LogCapture log;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(path);
    QVERIFY(reply.error);
    // A cut movie box is an error without a warning, unlike a cut fragment.
    QVERIFY(reply.warning.isEmpty());
}

void TestOtherMuxers::elementFormIsToldOncePerFile()
{
    const QString path = m_dir.filePath("element.mp4");
    QCOMPARE(runSamplegen({"--out", path, "--duration", "2", "--fps", "10", "--size", "160x120",
                           "--people", "3", "--metadata-form", "element"}),
             0);
    int xml = 0;
    // Counts the metadata samples whose text begins with '<', the form that --metadata-form
    // element writes.
    for (const ReadPacket &packet : readRecording(path).packets)
        xml += packet.kind == ClipscanKindMetadata && packet.text.startsWith('<');
    QVERIFY(xml > 0);
    LogCapture log;
    const VideoImporter::Reply reply = VideoImporter::processVideoFile(path);
    QVERIFY(!reply.error);
    const QStringList messages = LogCapture::messages();
    // XML samples must not go to the JSON parser, and their count is reported in a single summary
    // line.
    QCOMPARE(messages.filter("JSON::parse()").size(), 0);
    QCOMPARE(messages.filter("of XML metadata read").size(), 1);
    QVERIFY2(messages.contains(QStringLiteral("%1 of XML metadata read (no counting info in them)")
                                   .arg(xml)),
             qPrintable(messages.join('\n')));
}

QTEST_GUILESS_MAIN(TestOtherMuxers)
#include "tst_othermuxers.moc"
