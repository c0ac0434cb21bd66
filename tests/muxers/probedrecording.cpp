/*
 * Reads a recording through ffprobe's JSON output, without the importer's reader, and derives what
 * the import and playback must produce from it. probeRecording keeps the first video track and the
 * first subtitle or data track. It turns every packet's timestamp into milliseconds since the
 * earliest start of the two tracks, plus a camera time offset by the given clock. It decodes each
 * metadata packet's hex dump into JSON. The ProbedRecording members then work only on that data:
 * the expected start and end, the counting records, the sample for each frame, and a copy cut at a
 * file offset. runTool runs the muxers, and addUserDataAnywhere adds boxes to a file's movie box
 * while shifting the chunk and fragment offsets that point past it.
 */
#include "probedrecording.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

// A time base as numerator and denominator; the default 0/1 turns any timestamp into 0.
struct Rational
{
    qint64 num = 0;
    qint64 den = 1;
};

// Only "a/b" parses; any other text gives 0/1.
Rational parseRational(const QString &text)
{
    const QStringList parts = text.split('/');
    return parts.size() == 2 ? Rational{parts[0].toLongLong(), parts[1].toLongLong()} : Rational{};
}

// ffprobe's hex dump ("00000000: 0011 7b22 ...  ..{\"") as bytes.
QByteArray fromHexDump(const QString &dump)
{
    QByteArray bytes;
    for (const QString &line : dump.split('\n', Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // Eight groups of four hex digits at most, then two spaces and text.
        const QString hex = line.mid(colon + 1, 41).simplified().remove(' ');
        // Each line adds its hex groups in order, so a multi-line dump concatenates into the
        // packet's bytes.
        bytes += QByteArray::fromHex(hex.toLatin1());
    }
    return bytes;
}

// Metadata text of a sample: timed text has a 16-bit length first.
QByteArray sampleText(const QByteArray &data, bool timedText)
{
    QByteArray text = data;
    if (timedText) {
        if (data.size() < 2)
            return QByteArray();
        // The length is read big-endian from the first two bytes. mid() clamps it when the sample
        // is shorter than the length claims.
        const int length = qFromBigEndian<quint16>(data.constData());
        text = data.mid(2, length);
    }
    // Trailing NULs are stripped in both forms, so padded text still parses as JSON.
    while (text.endsWith('\0'))
        text.chop(1);
    return text;
}

}  // namespace

bool runTool(const QString &program, const QStringList &arguments, QString *error)
{
    // Looks the program up on PATH; a missing program fails before anything runs.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        *error = program + " is not installed (scripts/setup.sh installs it)";
        return false;
    }
    QProcess process;
    // Merged channels put stderr into the error message together with stdout.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    // Allows three minutes; a crash reports exit status -1 in the message.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed (status %3): %4")
                     .arg(program, arguments.join(' '))
                     .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)
                     .arg(QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool probeRecording(const QString &path, qint64 clockMs, ProbedRecording *out, QString *error)
{
    *out = ProbedRecording();
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    QProcess process;
    // Requests each stream's time base and start, and each packet's timestamps, file offset and
    // data; -show_data adds the data as a hex dump.
    process.start(ffprobe, {"-v", "error", "-show_entries",
                            "stream=index,codec_type,codec_name,time_base,start_pts:"
                            "packet=stream_index,pts,dts,pos,data",
                            "-show_data", "-of", "json", path});
    if (ffprobe.isEmpty() || !process.waitForFinished(60000) || process.exitCode() != 0) {
        *error = "ffprobe cannot read " + path;
        return false;
    }
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();

    // Only the first video stream and the first subtitle or data stream are used; later tracks of
    // those kinds are ignored.
    int video = -1, metadata = -1;
    bool timedText = false;
    QVector<Rational> timeBase;
    // The earliest sample of the two tracks is presentation time 0 of the clock.
    long double baseSeconds = INFINITY;
    for (const QJsonValue &value : root.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        const int index = stream.value("index").toInt();
        // The vector grows to cover each index, so stream indexes need not be listed in order.
        timeBase.resize(std::max(int(timeBase.size()), index + 1));
        timeBase[index] = parseRational(stream.value("time_base").toString());
        const QString type = stream.value("codec_type").toString();
        bool ours = false;
        if (type == "video" && video < 0) {
            video = index;
            ours = true;
        } else if ((type == "subtitle" || type == "data") && metadata < 0) {
            metadata = index;
            timedText = stream.value("codec_name").toString() == "mov_text";
            ours = true;
        }
        // Only the two chosen tracks set the base. For example, video start_pts 0 at 1/30000 and
        // text start_pts 33 at 1/1000 give a base of 0 s.
        if (ours && stream.contains("start_pts"))
            baseSeconds = std::min(baseSeconds,
                                   (long double)stream.value("start_pts").toVariant().toLongLong()
                                       * timeBase[index].num / timeBase[index].den);
    }
    // An infinite base means neither chosen track reported start_pts.
    if (video < 0 || metadata < 0 || !std::isfinite(baseSeconds)) {
        *error = "no video or metadata track in " + path;
        return false;
    }
    // Milliseconds since the earliest sample. The small files here keep
    // every product far inside long double's exact range; the nudge keeps a
    // quotient that should be a whole millisecond from landing just below it.
    auto elapsedMs = [&](int stream, qint64 pts) {
        const Rational tb = timeBase[stream];
        return (long double)pts * tb.num * 1000 / tb.den - baseSeconds * 1000;
    };
    auto exactMs = [&](int stream, qint64 pts) { return double(elapsedMs(stream, pts)); };
    // Camera time is the clock plus elapsed time rounded down: 100.1 ms gives clockMs + 100, and
    // pts 3000 at 1/90000 (33.33 ms) gives clockMs + 33.
    auto cameraMs = [&](int stream, qint64 pts) {
        return clockMs + qint64(std::floor(elapsedMs(stream, pts) + 1e-9L));
    };

    QVector<double> presentation;
    bool first = true;
    for (const QJsonValue &value : root.value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        const int stream = packet.value("stream_index").toInt();
        const qint64 pts = packet.value("pts").toVariant().toLongLong();
        // ffprobe gives pos as a JSON string, so it is read as text and then converted.
        const qint64 pos = packet.value("pos").toString().toLongLong();
        if (stream == video) {
            // Frames are appended in packet order, which is decode order and not presentation
            // order.
            out->frames.append({exactMs(stream, pts), cameraMs(stream, pts), pos});
            out->lastDecodedPts = pts;
            // The last packet's pts against the largest pts tells whether the file ends on a frame
            // shown before an earlier-decoded one.
            out->largestPts = first ? pts : std::max(out->largestPts, pts);
            first = false;
            presentation.append(exactMs(stream, pts));
        } else if (stream == metadata) {
            const QByteArray text =
                sampleText(fromHexDump(packet.value("data").toString()), timedText);
            // Skipped here, an empty cue is neither counted nor matched to any frame.
            if (text.trimmed().isEmpty())
                continue;  // an empty cue
            ProbedSample sample;
            sample.exactMs = exactMs(stream, pts);
            sample.cameraMs = cameraMs(stream, pts);
            sample.pos = pos;
            // Text that is not a JSON object gives an empty object.
            sample.json = QJsonDocument::fromJson(text).object();
            out->samples.append(sample);
        }
    }
    std::sort(presentation.begin(), presentation.end());
    QVector<double> steps;
    for (int i = 1; i < presentation.size(); ++i)
        steps.append(presentation[i] - presentation[i - 1]);
    std::sort(steps.begin(), steps.end());
    // The median of the gaps between sorted presentation times: about 33.33 ms for 30 fps. Fewer
    // than two frames give 0.
    out->frameMs = steps.isEmpty() ? 0 : steps[steps.size() / 2];
    return true;
}

// Any negative end returns an unchanged copy. Otherwise only frames and samples starting before
// the offset stay, while the timestamp fields are copied as they were.
ProbedRecording ProbedRecording::keptBefore(qint64 end) const
{
    ProbedRecording kept = *this;
    if (end < 0)
        return kept;
    kept.frames.clear();
    kept.samples.clear();
    for (const ProbedFrame &frame : frames)
        if (frame.pos < end)
            kept.frames.append(frame);
    for (const ProbedSample &sample : samples)
        if (sample.pos < end)
            kept.samples.append(sample);
    return kept;
}

qint64 ProbedRecording::startMs() const
{
    // With no frames, value(0) yields a default frame, so the result is 0.
    qint64 start = frames.value(0).cameraMs;
    for (const ProbedFrame &frame : frames)
        start = std::min(start, frame.cameraMs);
    return start;
}

qint64 ProbedRecording::endMs() const
{
    // Same scan as startMs, taking the largest camera time instead.
    qint64 end = frames.value(0).cameraMs;
    for (const ProbedFrame &frame : frames)
        end = std::max(end, frame.cameraMs);
    return end;
}

QVector<const ProbedSample *> ProbedRecording::samplePerFrame() const
{
    // Sorting a copy by exact time puts the result in presentation order and leaves frames in
    // decode order.
    QVector<ProbedFrame> shown = frames;
    std::sort(shown.begin(), shown.end(),
              [](const ProbedFrame &a, const ProbedFrame &b) { return a.exactMs < b.exactMs; });
    QVector<const ProbedSample *> result;
    for (const ProbedFrame &frame : shown) {
        const ProbedSample *found = nullptr;
        for (const ProbedSample &sample : samples) {
            // A sample within half a frame wins at once. With frameMs 33.33, a frame at 100 ms and
            // a sample at 101 ms differ by 1 < 16.67.
            if (std::abs(sample.exactMs - frame.exactMs) < frameMs / 2) {
                found = &sample;
                break;
            }
            // Otherwise the last sample in file order lying before the frame is kept. The pointer
            // stays null when no sample comes before the frame.
            if (sample.exactMs < frame.exactMs)
                found = &sample;
        }
        // The pointers point into samples and are valid only while this recording exists
        // unchanged.
        result.append(found);
    }
    return result;
}

QVector<CountingRecord> ProbedRecording::countingRecords() const
{
    double firstMs = INFINITY, lastMs = -INFINITY;
    for (const ProbedFrame &frame : frames) {
        firstMs = std::min(firstMs, frame.exactMs);
        lastMs = std::max(lastMs, frame.exactMs);
    }
    QVector<CountingRecord> records;
    for (const ProbedSample &sample : samples) {
        // Strict bounds: with the first frame at 0 and frameMs 33.33, a sample at −16 ms is kept,
        // and one at −16.67 ms is dropped.
        if (sample.exactMs <= firstMs - frameMs / 2 || sample.exactMs >= lastMs + frameMs / 2)
            continue;
        // Clamping gives a sample 1 ms after the last frame that frame's camera time.
        const qint64 at = std::clamp(sample.cameraMs, startMs(), endMs());
        // Each CountingInfo entry of each Data element becomes one record, with In and Out read as
        // int.
        for (const QJsonValue &data : sample.json.value("Data").toArray()) {
            for (const QJsonValue &entry : data.toObject().value("CountingInfo").toArray()) {
                const QJsonObject info = entry.toObject();
                records.append({info.value("RuleName").toString(), at, info.value("In").toInt(),
                                info.value("Out").toInt()});
            }
        }
    }
    return records;
}

namespace {

// Reads the 32-bit size at offset at. A size of 1 means a 64-bit size follows the type, with a
// 16-byte header; a size of 0 means the box runs to the end of the file. The caller must ensure
// that 8 bytes exist at at.
quint64 boxSize(const QByteArray &file, qint64 at, int *header)
{
    const quint32 size32 = qFromBigEndian<quint32>(file.constData() + at);
    *header = 8;
    if (size32 == 1) {
        *header = 16;
        return qFromBigEndian<quint64>(file.constData() + at + 8);
    }
    return size32 == 0 ? quint64(file.size() - at) : size32;
}

// Boxes whose payload is itself a list of boxes, so the offset walk goes down into them to reach
// stco, co64 and tfhd.
bool isContainer(const QByteArray &type)
{
    static const QList<QByteArray> containers{"moov", "trak", "mdia", "minf", "stbl", "moof",
                                              "traf", "mvex", "edts", "dinf", "udta"};
    return containers.contains(type);
}

// Adds delta to every absolute file offset at or after `moved` found in the
// boxes of [from, to): chunk offsets and base data offsets of fragments.
void moveOffsets(QByteArray *file, qint64 from, qint64 to, qint64 moved, qint64 delta)
{
    // The walk stops at a box smaller than 8 bytes or one that overruns the range, so a damaged
    // box ends the scan instead of misreading the rest.
    for (qint64 at = from; at + 8 <= to;) {
        int header = 8;
        const quint64 size = boxSize(*file, at, &header);
        if (size < 8 || at + qint64(size) > to)
            return;
        const QByteArray type = file->mid(int(at) + 4, 4);
        char *payload = file->data() + at + header;
        if (type == "stco" || type == "co64") {
            // The payload starts with 4 bytes of version and flags, then the entry count, then the
            // entries.
            const quint32 count = qFromBigEndian<quint32>(payload + 4);
            for (quint32 i = 0; i < count; ++i) {
                if (type == "stco") {
                    char *p = payload + 8 + 4 * i;
                    // Only offsets at or after moved shift. For example, with moved 4000 and delta
                    // 100, a chunk at 5000 becomes 5100 and one at 3000 stays.
                    if (qFromBigEndian<quint32>(p) >= moved)
                        qToBigEndian<quint32>(quint32(qFromBigEndian<quint32>(p) + delta), p);
                } else {
                    char *p = payload + 8 + 8 * i;
                    if (qFromBigEndian<quint64>(p) >= quint64(moved))
                        qToBigEndian<quint64>(quint64(qFromBigEndian<quint64>(p) + delta), p);
                }
            }
        } else if (type == "tfhd") {
            // The flags are the low 24 bits. Bit 1 means a 64-bit base data offset follows the
            // 4-byte track ID, hence payload + 8.
            const quint32 flags = qFromBigEndian<quint32>(payload) & 0xffffff;
            if (flags & 1) {
                char *p = payload + 8;
                if (qFromBigEndian<quint64>(p) >= quint64(moved))
                    qToBigEndian<quint64>(quint64(qFromBigEndian<quint64>(p) + delta), p);
            }
        } else if (isContainer(type)) {
            moveOffsets(file, at + header, at + qint64(size), moved, delta);
        }
        at += qint64(size);
    }
}

}  // namespace

bool addUserDataAnywhere(const QString &path, const QByteArray &boxes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    QByteArray file = f.readAll();
    f.close();

    qint64 moov = -1, mfra = -1;
    // Scans the top-level boxes, keeping the first moov and the last mfra.
    for (qint64 at = 0; at + 8 <= file.size();) {
        int header = 8;
        const quint64 size = boxSize(file, at, &header);
        const QByteArray type = file.mid(int(at) + 4, 4);
        if (type == "moov" && moov < 0)
            moov = at;
        if (type == "mfra")
            mfra = at;
        if (size < 8)
            break;
        at += qint64(size);
    }
    // A movie box with a size below 8, which includes the 64-bit and to-end forms, is refused
    // because the code below reads only its 32-bit size.
    if (moov < 0 || qFromBigEndian<quint32>(file.constData() + moov) < 8) {
        *error = "no movie box in " + path;
        return false;
    }
    if (mfra >= 0)
        file.truncate(int(mfra));  // its offsets would point into the moved fragments
    // The end offset of the movie box is computed after any truncation; mfra follows it in the
    // file, so moov is unaffected by the cut.
    const qint64 moovEnd = moov + qFromBigEndian<quint32>(file.constData() + moov);
    // A new udta at the end of the movie box holds the boxes; a reader that
    // takes the first udta must find them there, so an existing one is
    // renamed out of the way.
    for (qint64 at = moov + 8; at + 8 <= moovEnd;) {
        const quint32 size = qFromBigEndian<quint32>(file.constData() + at);
        if (file.mid(int(at) + 4, 4) == "udta")
            file.replace(int(at) + 4, 4, "free");
        if (size < 8)
            break;
        at += size;
    }
    QByteArray udta(8, '\0');
    udta.replace(4, 4, "udta");
    udta += boxes;
    // The size is written after the payload is appended, so it covers the header plus all boxes.
    qToBigEndian<quint32>(quint32(udta.size()), udta.data());
    const qint64 delta = udta.size();
    // Offsets are shifted before the insertion, while moovEnd still marks where the moved data
    // begins. Media placed before moov keeps its offsets.
    moveOffsets(&file, 0, file.size(), moovEnd, delta);
    file.insert(int(moovEnd), udta);
    // The movie box grows by the inserted udta's size.
    qToBigEndian<quint32>(quint32(moovEnd - moov + delta), file.data() + moov);
    // Reopening with Truncate replaces the whole file with the edited buffer.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}
