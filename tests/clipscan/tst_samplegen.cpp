// countproof-samplegen: the camera's counting against the ground truth, the
// tracked objects against the drawn picture, determinism and option checks.
#include "clipscan.h"
#include "recordingfixture.h"
#include "recordingformat.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Per-second In and Out totals. operator== lets QCOMPARE compare whole maps of them.
struct Counts
{
    int in = 0;
    int out = 0;
    bool operator==(const Counts &o) const { return in == o.in && out == o.out; }
};

// Counting samples of one rule per whole second.
QMap<qint64, Counts> cameraCounts(const ReadResult &read, const QString &rule, bool *typesOk)
{
    QMap<qint64, Counts> counts;
    for (const ReadPacket &p : read.packets) {
        // Only metadata packets carry counting samples.
        if (p.kind != ClipscanKindMetadata)
            continue;
        // The expected shape is a Data array of entries, each holding a CountingInfo array.
        // Missing keys become empty arrays, so text in another shape adds nothing.
        const QJsonArray data = QJsonDocument::fromJson(p.text).object()["Data"].toArray();
        for (const QJsonValue &entry : data) {
            for (const QJsonValue &v : entry.toObject()["CountingInfo"].toArray()) {
                const QJsonObject sample = v.toObject();
                if (sample["RuleName"].toString() != rule)
                    continue;
                // The Door rule must report "Counting" and every other rule "FlowPathCounting".
                // typesOk stays false once any sample has the wrong type or nonzero In and Out
                // together.
                const QString type = rule == "Door" ? "Counting" : "FlowPathCounting";
                *typesOk = *typesOk && sample["RuleType"].toString() == type
                           && (sample["In"].toInt() == 0 || sample["Out"].toInt() == 0);
                // Keyed by the packet's whole second, the same key as the truth file's Second
                // column. Several samples within one second add up.
                Counts &c = counts[p.seconds];
                c.in += sample["In"].toInt();
                c.out += sample["Out"].toInt();
            }
        }
    }
    return counts;
}

// An unreadable file or a wrong header yields an empty map. Lines without exactly three cells,
// such as the empty line after the final newline, are skipped, and a repeated second keeps its
// last row.
QMap<qint64, Counts> readTruth(const QString &path)
{
    QMap<qint64, Counts> truth;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return truth;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.value(0) != "Second,In,Out")
        return truth;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].split(',');
        if (cells.size() == 3)
            truth[cells[0].toLongLong()] = {cells[1].toInt(), cells[2].toInt()};
    }
    return truth;
}

// In plus Out over all seconds, comparable with the generator's crossing count.
int total(const QMap<qint64, Counts> &counts)
{
    int sum = 0;
    for (const Counts &c : counts)
        sum += c.in + c.out;
    return sum;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Picture
{
    int width = 0;
    int height = 0;
    QByteArray planes[3];
    int strides[3] = {};

    // Sum of the Y, U and V differences at a pixel.
    int distance(const Picture &o, int x, int y) const
    {
        int d = 0;
        for (int i = 0; i < 3; ++i) {
            // The U and V planes are read at half coordinates, so pixel (11, 7) reads chroma at
            // (5, 3).
            const int sx = i ? x / 2 : x, sy = i ? y / 2 : y;
            // Casting to uint8_t before int keeps bytes above 127 from turning negative through a
            // signed char.
            d += std::abs(int(uint8_t(planes[i][sy * strides[i] + sx]))
                          - int(uint8_t(o.planes[i][sy * o.strides[i] + sx])));
        }
        return d;
    }
};

struct DecodedFrame
{
    Picture picture;
    qint64 ms = 0;
    QJsonObject metadata;
};

// Decodes every frame and pairs it with the metadata sample of its camera time.
QVector<DecodedFrame> decodeRecording(const QString &path)
{
    QVector<DecodedFrame> frames;
    clipscan::RecordingDemuxer demuxer;
    if (!demuxer.open(QFile::encodeName(path).toStdString()))
        return frames;
    const AVCodecParameters *par =
        demuxer.formatContext()->streams[demuxer.videoStream()]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, par);
    decoder->thread_count = 1;
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return frames;
    }
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    QMap<qint64, QJsonObject> metadataByMs;
    // Drains every frame the decoder has ready. It runs after each video packet is sent and once
    // more after the flush.
    auto receive = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            DecodedFrame f;
            f.picture.width = frame->width;
            f.picture.height = frame->height;
            for (int i = 0; i < 3; ++i) {
                // Chroma rows are rounded up, so a 65-row frame copies 33 rows of U and V.
                const int rows = i ? (frame->height + 1) / 2 : frame->height;
                // Copies linesize times rows bytes, row padding included. The stored strides keep
                // the indexing in distance correct.
                f.picture.planes[i] = QByteArray(reinterpret_cast<const char *>(frame->data[i]),
                                                 frame->linesize[i] * rows);
                f.picture.strides[i] = frame->linesize[i];
            }
            // The frame's best-effort timestamp becomes camera ms, the key used to find its
            // metadata sample.
            f.ms = demuxer.cameraMs(demuxer.videoStream(), frame->best_effort_timestamp);
            frames.append(f);
        }
    };
    while (demuxer.readPacket(pkt) >= 0) {
        std::string_view text;
        if (demuxer.kindOf(*pkt) == clipscan::PacketKind::Metadata
            && demuxer.metadataText(*pkt, &text))
            metadataByMs[demuxer.cameraMs(*pkt)] =
                QJsonDocument::fromJson(QByteArray(text.data(), int(text.size()))).object();
        if (demuxer.kindOf(*pkt) == clipscan::PacketKind::Video
            && avcodec_send_packet(decoder, pkt) >= 0)
            receive();
        av_packet_unref(pkt);
    }
    // A null packet flushes the decoder, so frames it still holds are emitted by the final
    // receive.
    avcodec_send_packet(decoder, nullptr);
    receive();
    // Samples of a frame may follow it in the file.
    for (DecodedFrame &f : frames)
        f.metadata = metadataByMs.value(f.ms);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&decoder);
    return frames;
}

// The overlay's camera model for the JSON metadata form: a world point
// (mm) to a picture pixel.
QPointF projectToPicture(const QJsonObject &project, double x, double y, double z, int width,
                         int height)
{
    // Depth is the camera height minus the point's height, both in mm.
    const double depth = project["CamH"].toDouble() - z;
    const double f = project["f"].toDouble();
    // A pinhole projection into sensor pixels, shifted by the principal point and then by the
    // offset.
    const double u = x * f / depth + project["Cx"].toDouble() - project["Offsetx"].toDouble();
    const double v = y * f / depth + project["Cy"].toDouble() - project["Offsety"].toDouble();
    const double w = project["W"].toDouble();
    double h = project["H"].toDouble();
    // The height is capped at 0.6125 of the width. With W 320 and H 240, 240/320 = 0.75 exceeds
    // the cap, so h becomes trunc(196) = 196 and v is scaled by 240/196.
    if (h / w > 0.6125)
        h = std::trunc(w * 0.6125);
    // Sensor coordinates are scaled to the size of the decoded picture.
    return {u / w * width, v / h * height};
}

}  // namespace

// Every slot runs the generator with its own arguments and writes into m_dir.
class TestSamplegen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countingFollowsTheTruth_data();
    void countingFollowsTheTruth();
    void trackedObjectsStandOnDrawnPeople();
    void sameSeedSameFile();
    void containerFollowsTheExtension_data();
    void containerFollowsTheExtension();
    void rejectsBadOptions_data();
    void rejectsBadOptions();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestSamplegen::initTestCase()
{
    // The remaining slots need the generator binary, so a missing one fails here with a readable
    // message.
    QVERIFY2(QFile::exists(samplegenPath()), "COUNTPROOF_SAMPLEGEN must name the generator");
    QVERIFY(m_dir.isValid());
}

void TestSamplegen::countingFollowsTheTruth_data()
{
    QTest::addColumn<QString>("missRate");
    QTest::addColumn<QString>("doubleRate");
    QTest::newRow("no camera errors") << "0" << "0";
    QTest::newRow("every crossing missed") << "1" << "0";
    QTest::newRow("every crossing counted twice") << "0" << "1";
    QTest::newRow("some of both") << "0.3" << "0.3";
}

void TestSamplegen::countingFollowsTheTruth()
{
    QFETCH(QString, missRate);
    QFETCH(QString, doubleRate);
    const QString file = path("counting.mp4");
    const QString truthFile = path("truth.csv");
    QByteArray summary;
    // The fixed seed and 40 people keep the crossings stable across rows. --flow-path adds the
    // Passage rule counted below.
    QCOMPARE(runSamplegen({"--out", file, "--truth", truthFile, "--duration", "40", "--fps", "5",
                           "--size", "96x64", "--people", "40", "--seed", "21", "--start",
                           "2018-05-01T08:00:00.250+02:00", "--flow-path", "--miss-rate",
                           missRate, "--double-rate", doubleRate},
                          &summary),
             0);
    // The generator prints its summary of crossings and camera errors, and the test reads the
    // three numbers from it.
    const QRegularExpressionMatch errors =
        QRegularExpression("(\\d+) crossings, (\\d+) missed, (\\d+) counted twice").match(summary);
    QVERIFY2(errors.hasMatch(), summary.constData());
    const int crossings = errors.captured(1).toInt();
    const int missed = errors.captured(2).toInt();
    const int doubled = errors.captured(3).toInt();

    const QMap<qint64, Counts> truth = readTruth(truthFile);
    QCOMPARE(total(truth), crossings);
    QCOMPARE(crossings, 40);  // every person crosses inside the recording
    // The --start instant in UTC, in whole seconds. Every truth second must fall within the 40 s
    // after it.
    const qint64 first = QDateTime::fromString("2018-05-01T06:00:00Z", Qt::ISODate)
                             .toSecsSinceEpoch();
    for (auto it = truth.cbegin(); it != truth.cend(); ++it) {
        QVERIFY(it.key() >= first && it.key() < first + 40);
        // The truth file lists only seconds that had at least one crossing.
        QVERIFY(it->in + it->out > 0);
    }

    const ReadResult read = readRecording(file);
    QCOMPARE(read.openStatus, 0);
    bool typesOk = true;
    const QMap<qint64, Counts> door = cameraCounts(read, "Door", &typesOk);
    const QMap<qint64, Counts> passage = cameraCounts(read, "Passage", &typesOk);
    QVERIFY(typesOk);
    // The camera's Door total is crossings - missed + doubled. For example, 40 crossings with 5
    // missed and 3 counted twice gives 38.
    QCOMPARE(total(door), crossings - missed + doubled);
    // Passage only counts something when not every crossing is missed.
    QVERIFY(total(passage) > 0 || missRate == "1");

    if (missRate == "0" && doubleRate == "0") {
        QCOMPARE(door, truth);
    } else if (doubleRate == "1") {
        QCOMPARE(missed, 0);
        for (auto it = truth.cbegin(); it != truth.cend(); ++it)
            QCOMPARE(door.value(it.key()), (Counts{2 * it->in, 2 * it->out}));
    } else if (missRate == "1") {
        QVERIFY(door.isEmpty());
    } else {
        // The mixed row must actually produce errors of both kinds, or the comparison below proves
        // nothing.
        QVERIFY(missed > 0 && doubled > 0);
        // Errors change the counts but not the crossings behind them.
        QCOMPARE(runSamplegen({"--out", path("clean.mp4"), "--truth", path("clean.csv"),
                               "--duration", "40", "--fps", "5", "--size", "96x64", "--people",
                               "40", "--seed", "21", "--start", "2018-05-01T08:00:00.250+02:00",
                               "--miss-rate", "0", "--double-rate", "0"}),
                 0);
        QCOMPARE(readTruth(path("clean.csv")), truth);
    }
}

void TestSamplegen::trackedObjectsStandOnDrawnPeople()
{
    const QString file = path("objects.mp4");
    QCOMPARE(runSamplegen({"--out", file, "--duration", "12", "--fps", "5", "--size", "320x240",
                           "--people", "1", "--seed", "4"}),
             0);
    const QVector<DecodedFrame> frames = decodeRecording(file);
    // 12 s at 5 fps gives 60 decoded frames.
    QCOMPARE(frames.size(), 60);
    // The first frame whose metadata lists no objects becomes the empty-room reference for pixel
    // comparisons.
    const DecodedFrame *room = nullptr;
    for (const DecodedFrame &f : frames)
        if (f.metadata["Frame"].toObject()["Objects"].toArray().isEmpty() && !room)
            room = &f;
    QVERIFY2(room, "a frame without people is needed as the empty room");

    int checked = 0;
    for (const DecodedFrame &f : frames) {
        const QJsonObject project = f.metadata["Project"].toObject();
        // The metadata's projection width must match the generated width of 320.
        QCOMPARE(project["W"].toInt(), 320);
        for (const QJsonValue &v : f.metadata["Frame"].toObject()["Objects"].toArray()) {
            const QJsonObject object = v.toObject();
            const QJsonObject centroid = object["Centroid"].toObject();
            const double height = object["Height"].toDouble();
            // Heights are in mm and must lie between 1000 and 2100.
            QVERIFY(height > 1000 && height < 2100);
            // The point two thirds of the way up the person is projected into the picture and
            // compared with the empty room.
            const QPointF peak = projectToPicture(project, centroid["x"].toDouble(),
                                                  centroid["y"].toDouble(), height * 2 / 3, 320,
                                                  240);
            // Points outside the picture are skipped and do not count toward checked.
            if (peak.x() < 0 || peak.y() < 0 || peak.x() >= 320 || peak.y() >= 240)
                continue;
            const int distance = f.picture.distance(room->picture, int(peak.x()), int(peak.y()));
            // A summed YUV difference above 30 means something was drawn at that pixel.
            QVERIFY2(distance > 30, qPrintable(QString("nothing drawn at the peak (%1, %2)")
                                                   .arg(peak.x())
                                                   .arg(peak.y())));
            ++checked;
        }
    }
    // At least five in-picture objects must be checked, so the test cannot pass with nothing
    // compared.
    QVERIFY(checked >= 5);
}

void TestSamplegen::sameSeedSameFile()
{
    const QStringList common{"--duration", "2", "--size", "96x64", "--people", "3", "--start",
                             "2019-01-01T00:00:00.000Z"};
    QCOMPARE(runSamplegen(QStringList{"--out", path("one.mp4"), "--seed", "11"} + common), 0);
    QCOMPARE(runSamplegen(QStringList{"--out", path("two.mp4"), "--seed", "11"} + common), 0);
    QCOMPARE(runSamplegen(QStringList{"--out", path("three.mp4"), "--seed", "12"} + common), 0);
    const QByteArray one = fileBytes(path("one.mp4"));
    QVERIFY(!one.isEmpty());
    // The same seed must give identical bytes, and a different seed must give a different file.
    QVERIFY(one == fileBytes(path("two.mp4")));
    QVERIFY(one != fileBytes(path("three.mp4")));
}

void TestSamplegen::containerFollowsTheExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("brand");
    QTest::newRow("mp4") << "brand.mp4" << QByteArray("isom");
    QTest::newRow("3gp") << "brand.3gp" << QByteArray("3gp");
}

void TestSamplegen::containerFollowsTheExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, brand);
    QCOMPARE(runSamplegen({"--out", path(name), "--duration", "1", "--size", "96x64"}), 0);
    const QByteArray bytes = fileBytes(path(name));
    // A four-byte box size comes first, then the ftyp type, then the major brand at offset 8.
    QCOMPARE(bytes.mid(4, 4), QByteArray("ftyp"));
    // The match uses startsWith, because the brand is compared only by its prefix.
    QVERIFY(bytes.mid(8, 4).startsWith(brand));
}

void TestSamplegen::rejectsBadOptions_data()
{
    // "@" stands for the output file.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no output") << QStringList{"--duration", "1"};
    // An odd width is refused.
    QTest::newRow("odd size") << QStringList{"--out", "@", "--size", "97x64"};
    QTest::newRow("size without x") << QStringList{"--out", "@", "--size", "640"};
    // Each rate is within range, but together they exceed one.
    QTest::newRow("rates above one")
        << QStringList{"--out", "@", "--miss-rate", "0.7", "--double-rate", "0.5"};
    QTest::newRow("negative rate") << QStringList{"--out", "@", "--miss-rate", "-0.1"};
    QTest::newRow("start not ISO 8601") << QStringList{"--out", "@", "--start", "yesterday"};
    QTest::newRow("zero fps") << QStringList{"--out", "@", "--fps", "0"};
    QTest::newRow("zero duration") << QStringList{"--out", "@", "--duration", "0"};
}

void TestSamplegen::rejectsBadOptions()
{
    QFETCH(QStringList, arguments);
    const QString file = path("rejected.mp4");
    // Only arguments that are exactly "@" are replaced with the output path.
    arguments.replaceInStrings(QRegularExpression("^@$"), file);
    // A rejected run must exit with 1 and leave no output file behind.
    QCOMPARE(runSamplegen(arguments), 1);
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestSamplegen)
#include "tst_samplegen.moc"
