// countproof-samplegen: writes a camera recording of people walking through a
// doorway, seen from above, with the camera's rules, clock, tracked-object
// metadata and counting samples, plus the ground truth of the crossings.
#include "analyticsjson.h"
#include "doorwayscene.h"
#include "elementmetadata.h"
#include "framepainter.h"
#include "grain.h"
#include "moovfirst.h"
#include "timedmetadata.h"
#include "recordingformat.h"
#include "recordingwriter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

extern "C" {
#include <libavutil/log.h>
}

using namespace samplegen;

namespace {

// Validated command-line settings; parseOptions fills every field and generate reads them.
struct Options
{
    QString out;
    QString truth;
    SceneSettings scene;
    int64_t startMs = 0;
    int32_t tzOffset = 0;
    // Copied unchanged into the clock box.
    int32_t dst = 0;
    // The two rates are shares of crossings, and parseOptions requires their sum to be at most 1.
    double missRate = 0.05;
    double doubleRate = 0.05;
    bool rules = true;
    bool clock = true;
    RuleOptions ruleOptions;
    QString preset = QStringLiteral("veryfast");
    int grain = 0;        // sensor noise amplitude in luma steps
    bool elementForm = false;  // XML metadata samples
    ElementOptions element;
    int bitrateKbit = 0;  // 0: constant quality
    int countScale = 1;   // people the camera counts per counted crossing
    bool moovFirst = false;
    // Above 65535 the recording is converted to a timed metadata track after writing.
    int metadataBytes = 0;  // 0: samples as they come
};

// Real crossings within one UTC second of camera time, one row per second of the truth file.
struct TruthRow
{
    int in = 0;
    int out = 0;
};

int usageError(const QString &message)
{
    std::fprintf(stderr, "countproof-samplegen: %s\n", qUtf8Printable(message));
    return 1;
}

// Parses the options; an empty string means success.
QString parseOptions(const QCommandLineParser &parser, Options *o)
{
    // ok is reused by each numeric parse, so every check must read it right after its own parse.
    bool ok = true;
    o->out = parser.value("out");
    if (o->out.isEmpty())
        return "--out FILE is required";
    o->truth = parser.value("truth");
    o->scene.duration = parser.value("duration").toDouble(&ok);
    // !(duration > 0) also rejects NaN, which a plain <= 0 test would let through.
    if (!ok || !(o->scene.duration > 0) || o->scene.duration > 86400)
        return "--duration takes seconds, more than 0 and at most 86400";
    o->scene.fps = parser.value("fps").toInt(&ok);
    if (!ok || o->scene.fps < 1 || o->scene.fps > 120)
        return "--fps takes a whole number from 1 to 120";
    const QRegularExpressionMatch size =
        QRegularExpression("^(\\d+)x(\\d+)$").match(parser.value("size"));
    // The captures are read before the match is checked; the check below catches both a failed
    // match and out-of-range sizes.
    o->scene.width = size.captured(1).toInt();
    o->scene.height = size.captured(2).toInt();
    if (!size.hasMatch() || o->scene.width < 32 || o->scene.height < 32 || o->scene.width > 4096
        || o->scene.height > 4096 || o->scene.width % 2 || o->scene.height % 2)
        return "--size takes WxH, even numbers from 32 to 4096";
    o->scene.seed = parser.value("seed").toULongLong(&ok);
    if (!ok)
        return "--seed takes a whole number";
    if (parser.isSet("people")) {
        o->scene.people = parser.value("people").toInt(&ok);
        if (!ok || o->scene.people < 0)
            return "--people takes a whole number";
    } else {
        // One person per five seconds, at least one: 60 s gives 12, while 2 s rounds to 0 and
        // becomes 1.
        o->scene.people = std::max(1, int(std::lround(o->scene.duration / 5)));
    }
    o->missRate = parser.value("miss-rate").toDouble(&ok);
    bool ok2 = true;
    o->doubleRate = parser.value("double-rate").toDouble(&ok2);
    // Both parses must succeed, and each rate and their sum must lie within 0 to 1.
    if (!ok || !ok2 || o->missRate < 0 || o->doubleRate < 0 || o->missRate + o->doubleRate > 1)
        return "--miss-rate and --double-rate take shares from 0 to 1 that add up to at most 1";

    bool zoneFromStart = false;
    if (parser.isSet("start")) {
        const QString text = parser.value("start");
        QDateTime start = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!start.isValid())
            return "--start takes an ISO 8601 date-time, e.g. 2017-07-18T10:00:00.400+08:00";
        // A start without a zone is read as UTC here and moved by the camera's offset below, once
        // --tz-offset is known.
        if (start.timeSpec() == Qt::LocalTime) {
            // No zone given: the time is the camera's local time.
            start.setTimeSpec(Qt::UTC);
            zoneFromStart = false;
        } else {
            // A zone in --start sets the default offset, which an explicit --tz-offset still
            // replaces.
            o->tzOffset = start.offsetFromUtc();
            zoneFromStart = true;
        }
        o->startMs = start.toMSecsSinceEpoch();
    } else {
        o->startMs = QDateTime::currentMSecsSinceEpoch();
    }
    if (parser.isSet("tz-offset")) {
        o->tzOffset = parser.value("tz-offset").toInt(&ok);
        if (!ok || std::abs(o->tzOffset) > 18 * 3600)
            return "--tz-offset takes seconds east of UTC, at most 18 hours";
    }
    // The zoneless start is local camera time, so UTC = local - offset. For example, 10:00 with
    // --tz-offset 28800 gives 02:00 UTC.
    if (parser.isSet("start") && !zoneFromStart)
        o->startMs -= int64_t(o->tzOffset) * 1000;
    // Seconds since the epoch must fit in 32 unsigned bits.
    if (o->startMs < 0 || o->startMs / 1000 > 0xffffffffLL)
        return "--start must lie between 1970 and 2106";
    o->dst = parser.value("dst").toInt(&ok);
    if (!ok)
        return "--dst takes a whole number";
    o->rules = !parser.isSet("no-rules");
    o->clock = !parser.isSet("no-clock");
    o->ruleOptions.flowPath = parser.isSet("flow-path");
    o->ruleOptions.exclusiveArea = parser.isSet("exclusive-area");
    o->preset = parser.value("preset");
    const QString form = parser.value("metadata-form");
    // json writes JSON samples; element and element-boxes write XML samples, with boxesOnly
    // dropping the camera model.
    if (form != "json" && form != "element" && form != "element-boxes")
        return "--metadata-form takes json, element or element-boxes";
    o->elementForm = form != "json";
    o->element.boxesOnly = form == "element-boxes";
    o->grain = parser.value("grain").toInt(&ok);
    if (!ok || o->grain < 0 || o->grain > 64)
        return "--grain takes a whole number from 0 to 64";
    o->bitrateKbit = parser.value("bitrate").toInt(&ok);
    if (!ok || o->bitrateKbit < 0 || o->bitrateKbit > 200000)
        return "--bitrate takes kbit/s from 0 to 200000";
    o->countScale = parser.value("count-scale").toInt(&ok);
    if (!ok || o->countScale < 1)
        return "--count-scale takes a whole number from 1 to 2147483647";
    o->moovFirst = parser.isSet("moov-first");
    o->metadataBytes = parser.value("metadata-size").toInt(&ok);
    if (!ok || o->metadataBytes < 0 || o->metadataBytes > (64 << 20))
        return "--metadata-size takes bytes from 0 to 67108864";
    return QString();
}

int scaledCount(int count, const Options &o)
{
    // The product is computed in 64 bits and capped at the largest int. For example, 2 ×
    // 2147483647 is capped at 2147483647.
    return int(std::min<int64_t>(int64_t(count) * o.countScale, 2147483647));
}

// How many times the camera counts one real crossing: 0 (missed), 1 or 2.
int cameraCount(Random &errors, const Options &o)
{
    // One draw per call. With both rates at 0.05, a draw of 0.03 misses, 0.07 counts twice and 0.5
    // counts once.
    const double draw = errors.uniform(0, 1);
    if (draw < o.missRate)
        return 0;
    if (draw < o.missRate + o.doubleRate)
        return 2;
    return 1;
}

bool writeTruth(const QString &path, const std::map<int64_t, TruthRow> &rows)
{
    QFile file(path);
    // Truncate replaces any earlier file, and Text writes the platform's line endings.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "Second,In,Out\n";
    // A std::map iterates in key order, so rows come out by ascending second.
    for (const auto &row : rows)
        out << row.first << ',' << row.second.in << ',' << row.second.out << '\n';
    out.flush();
    // The stream is flushed before the error check, so write failures are caught here.
    return file.error() == QFileDevice::NoError;
}

// Writes the recording and then the truth, returning 0 on success, or 2 after removing a failed
// recording or when the truth cannot be written. Counting is decided for every crossing before any
// frame is written. Frames are then painted, grained, encoded and given their metadata in order.
// After the writer finishes, the optional timed-metadata conversion, the user data and the moov
// move each rewrite the file in that order.
int generate(const Options &o)
{
    const DoorwayScene scene(o.scene);
    const FramePainter painter(scene);

    // Camera counting per frame and the ground truth per second. Each rule
    // draws its errors from its own stream, one draw per crossing, so the
    // people and the truth do not depend on the rates.
    Random doorErrors(o.scene.seed ^ 0xd00c0017ull);
    Random passageErrors(o.scene.seed ^ 0x9a55a6e5ull);
    // Counting samples keyed by frame; a frame missing from the map gets an empty list.
    std::map<int, std::vector<CountingSample>> countingByFrame;
    std::map<int64_t, TruthRow> truth;
    int missed = 0, doubled = 0;
    for (const Crossing &c : scene.crossings()) {
        const int64_t ms = o.startMs + scene.frameMs(c.frame);
        // The truth is keyed by UTC second of camera time. For example, with startMs 1000, a
        // crossing at frame 25 at 10 fps lies at 3500 ms, in second 3.
        TruthRow &row = truth[ms / 1000];
        (c.direction > 0 ? row.in : row.out) += 1;
        // The draw happens for every crossing, even at rates of 0, so the stream's position
        // depends only on the number of crossings.
        const int times = cameraCount(doorErrors, o);
        missed += times == 0;
        doubled += times == 2;
        const int count = scaledCount(times, o);
        // A missed crossing adds no sample, so the frame may carry no counting at all.
        if (count > 0)
            countingByFrame[c.frame].push_back({DoorRuleName, "Counting",
                                                c.direction > 0 ? count : 0,
                                                c.direction < 0 ? count : 0});
        // The passage stream is drawn only with --flow-path, so turning the rule on leaves the
        // door's counts unchanged.
        if (o.ruleOptions.flowPath) {
            const int passage = scaledCount(cameraCount(passageErrors, o), o);
            if (passage > 0)
                countingByFrame[c.frame].push_back({PassageRuleName, "FlowPathCounting",
                                                    c.direction > 0 ? passage : 0,
                                                    c.direction < 0 ? passage : 0});
        }
    }

    WriterSettings ws;
    ws.path = QFile::encodeName(o.out).toStdString();
    ws.width = o.scene.width;
    ws.height = o.scene.height;
    ws.fps = o.scene.fps;
    ws.preset = o.preset.toStdString();
    ws.bitrateKbit = o.bitrateKbit;
    ws.metadataBytes = o.metadataBytes;
    // Samples larger than 65535 bytes require the timed metadata conversion after finish.
    ws.timedMetadata = o.metadataBytes > 0xffff;
    // The creation time is in whole seconds since the epoch.
    ws.creationTime = o.startMs / 1000;
    RecordingWriter writer;
    Grain grain(o.grain, o.scene.seed);
    std::string error;
    bool ok = writer.open(ws, &error);
    const std::vector<CountingSample> none;
    // Any failure stops the loop. The file is removed below, after the user-data steps are
    // skipped.
    for (int frame = 0; ok && frame < scene.frameCount(); ++frame) {
        const int64_t pts = scene.frameMs(frame);
        Yuv420 picture;
        // The writer supplies the picture's buffers, which are filled here in place before
        // writeVideoFrame.
        ok = writer.picture(&picture, &error);
        if (!ok)
            break;
        painter.paint(frame, picture);
        grain.add(picture);
        ok = writer.writeVideoFrame(pts, &error);
        const auto found = countingByFrame.find(frame);
        const std::vector<CountingSample> &counting =
            found == countingByFrame.end() ? none : found->second;
        // Durations fill the gap to the next frame. At 3 fps they run 333, 333 and 334 ms, so the
        // samples tile the timeline.
        const int64_t duration = scene.frameMs(frame + 1) - pts;
        if (!o.elementForm) {
            const std::string json =
                frameMetadataJson(scene, frame, o.startMs + pts, o.tzOffset, counting);
            ok = ok && writer.writeMetadata(pts, duration, json, &error);
        } else {
            // The XML sample belongs to the frame; the counting samples
            // follow 1 ms later as JSON, where the importer reads them and a
            // player, which shows the sample at each frame's time, does not.
            const std::string xml =
                frameMetadataXml(scene, frame, o.startMs + pts, counting, o.element);
            // With counting, the XML sample covers only [pts, pts + 1). The JSON sample then
            // covers the rest of the frame, for example [pts + 1, pts + 100) at 10 fps.
            const int64_t xmlDuration = counting.empty() ? duration : 1;
            ok = ok && writer.writeMetadata(pts, xmlDuration, xml, &error);
            if (!counting.empty())
                ok = ok && writer.writeMetadata(pts + 1, duration - 1,
                                                countingSampleJson(o.startMs + pts + 1,
                                                                   o.tzOffset, counting),
                                                &error);
        }
    }
    // finish runs only if every frame succeeded.
    ok = ok && writer.finish(&error);
    // The conversion rewrites the finished file, so it must come before the user data is added.
    if (ok && ws.timedMetadata)
        ok = toTimedMetadataTrack(ws.path, &error);

    std::map<std::string, std::string> userData;
    // The rules and the clock go into user data boxes under their clipscan box types; with both
    // left out, the file is not touched again.
    if (o.rules)
        userData[clipscan::RulesBoxType] = rulesJson(scene, o.ruleOptions);
    if (o.clock) {
        clipscan::CameraClock clock;
        clock.firstSampleMs = o.startMs;
        clock.timeZoneOffset = o.tzOffset;
        clock.dayLightSaving = o.dst;
        userData[clipscan::ClockBoxType] = clipscan::encodeClockBox(clock);
    }
    if (ok && !userData.empty())
        ok = clipscan::addUserData(ws.path, userData, &error);
    // The movie box is moved last, after every other rewrite.
    if (ok && o.moovFirst)
        ok = moveMovieBoxToFront(ws.path, &error);
    // Any failed step removes the partial recording, so a failed run leaves no recording behind.
    if (!ok) {
        QFile::remove(o.out);
        std::fprintf(stderr, "countproof-samplegen: %s\n", error.c_str());
        return 2;
    }
    // The truth is written only after the recording has succeeded.
    if (!o.truth.isEmpty() && !writeTruth(o.truth, truth)) {
        std::fprintf(stderr, "countproof-samplegen: cannot write %s\n", qUtf8Printable(o.truth));
        return 2;
    }
    // The missed and doubled totals count door-rule results only.
    std::printf("%s: %d frames, %zu crossings, %d missed, %d counted twice\n",
                qUtf8Printable(o.out), scene.frameCount(), scene.crossings().size(), missed,
                doubled);
    return 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    av_log_set_level(AV_LOG_ERROR);  // keep the encoder's statistics off the console
    QCoreApplication::setApplicationName("countproof-samplegen");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes a camera recording (MP4 or 3GP) of people walking through a doorway, with "
        "the camera's rules, clock, tracked-object metadata and counting samples.");
    parser.addHelpOption();
    parser.addOptions({
        {"out", "Recording to write (.mp4 or .3gp).", "FILE"},
        {"duration", "Length in seconds.", "SECONDS", "60"},
        {"fps", "Frames per second.", "N", "10"},
        {"size", "Picture size.", "WxH", "640x480"},
        {"start", "Camera time of the first frame, ISO 8601 with milliseconds and zone.",
         "ISO8601"},
        {"tz-offset", "Camera time-zone offset in seconds (default: the zone of --start, else 0).",
         "SECONDS"},
        {"dst", "Camera daylight-saving value.", "N", "0"},
        {"seed", "Seed of the scene; the same seed gives the same file.", "N", "1"},
        {"people", "People walking through (default: one per 5 seconds).", "N"},
        {"miss-rate", "Share of crossings the camera does not count.", "P", "0.05"},
        {"double-rate", "Share of crossings the camera counts twice.", "P", "0.05"},
        {"truth", "Ground truth CSV: Second,In,Out per second with a crossing.", "FILE"},
        {"no-rules", "Leave the rules user data out."},
        {"no-clock", "Leave the camera clock user data out."},
        {"flow-path", "Add a FlowPathCounting rule through the door."},
        {"metadata-form",
         "Metadata samples as JSON (json), as an XML metadata stream with 2D boxes, crossing "
         "events and the camera model (element), or the same without the camera model "
         "(element-boxes).",
         "FORM", "json"},
        {"exclusive-area", "Add an ExclusiveArea over the cabinet in the corner."},
        {"preset", "x264 speed preset.", "NAME", "veryfast"},
        {"grain", "Sensor grain: noise of this many luma steps on every pixel, so that the "
                  "video costs what a camera's costs to encode and decode.", "N", "0"},
        {"bitrate", "Average video bitrate in kbit/s instead of constant quality.", "KBIT", "0"},
        {"count-scale", "The camera counts each crossing as this many people (capped at "
                        "2147483647).", "N", "1"},
        {"moov-first", "Put the movie box before the media data, as cameras that write "
                       "progressively do."},
        {"metadata-size", "Pad every metadata sample to about this many bytes; above 65535 "
                          "the track is timed metadata ('mett') instead of timed text.",
         "BYTES", "0"},
    });
    parser.process(app);
    // All input comes through options; any positional argument is rejected.
    if (!parser.positionalArguments().isEmpty())
        return usageError("unexpected argument " + parser.positionalArguments().first());
    Options options;
    const QString problem = parseOptions(parser, &options);
    if (!problem.isEmpty())
        return usageError(problem);
    return generate(options);
}
