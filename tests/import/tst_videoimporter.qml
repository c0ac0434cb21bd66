import QtQuick 2.0
import QtTest 1.2
import Future 1.0
import Tallyscope.system 1.0
import Countproof.Testing 1.0

// VideoImporter as the video middleware uses it: importVideoFiles, then
// Future.onFinished and Future.results, on recordings generated here.
// Runs with TZ=Asia/Shanghai (UTC+8): the store's days are local days.
TestCase {
    name: "VideoImporter"

    property var rec: ({})

    readonly property var common: ["--size", "64x48", "--fps", "10", "--miss-rate", "0",
                                   "--double-rate", "0"]

    function initTestCase() {
        // 10:00:00.400 local, 20 s, daylight-saving value 1, two counting rules.
        rec.morning = generate("morning.mp4", common.concat(
            ["--duration", "20", "--seed", "3", "--flow-path", "--dst", "1",
             "--start", "2017-07-18T10:00:00.400+08:00"]));
        // 16:00:00.250 UTC: already the next day in the local zone.
        rec.evening = generate("evening.mp4", common.concat(
            ["--duration", "12", "--seed", "4", "--start", "2017-07-18T21:30:00.250+05:30"]));
        // 15:30 UTC, 23:30 local.
        rec.oneFrame = generate("oneframe.3gp", common.concat(
            ["--duration", "0.1", "--start", "2017-07-18T12:00:00.000-03:30"]));
        rec.noRules = generate("norules.mp4", common.concat(
            ["--duration", "10", "--seed", "5", "--no-rules",
             "--start", "2017-07-20T09:00:00.000+08:00"]));
        rec.broken = SampleFiles.write("broken.mp4", "not a camera recording");
        for (var key in rec)
            verify(rec[key] !== "", key);
    }

    // A recording with its ground truth beside it ("<name>.csv").
    function generate(name, args) {
        return SampleFiles.generate(name, args.concat(["--truth", SampleFiles.folder + "/" + name + ".csv"]));
    }

    // The generator's ground truth: {second, in, out} per second with a crossing.
    function truth(recording) {
        var lines = SampleFiles.read(recording + ".csv").trim().split("\n").slice(1);
        return lines.map(function (line) {
            var f = line.split(",");
            return { second: Number(f[0]), in: Number(f[1]), out: Number(f[2]) };
        });
    }

    // Runs a batch to its end; returns the future.
    function importAll(paths) {
        var finished = false;
        var future = VideoImporter.importVideoFiles(paths);
        Future.onFinished(future, function () { finished = true; });
        tryVerify(function () { return finished; }, 60000);
        return future;
    }

    function ms(record, which) {
        return record[which + "Timestamp"] * 1000 + record[which + "MilliSecond"];
    }

    function day(seconds) {
        return Qt.formatDate(new Date(seconds * 1000), "yyyy-MM-dd");
    }

    function dayFile(relayPath, name) {
        return relayPath + "/" + name + "/1/" + name + ".db";
    }

    // Per second, the counts of a timeline's records, in the truth's form.
    function perSecond(timeline) {
        var seconds = {};
        timeline.records.forEach(function (r) {
            if (r.in === 0 && r.out === 0)
                return;
            var s = Math.floor(r.timestamp / 1000);
            seconds[s] = seconds[s] || { second: s, in: 0, out: 0 };
            seconds[s].in += r.in;
            seconds[s].out += r.out;
        });
        return Object.keys(seconds).sort().map(function (s) { return seconds[s]; });
    }

    function test_records_in_input_order() {
        var results = Future.results(importAll([rec.evening, rec.morning]));
        compare(results.length, 2);
        var evening = results[0], morning = results[1];

        compare(evening.fileName, "evening.mp4");
        compare(evening.error, false);
        compare([evening.startTimestamp, evening.startMilliSecond], [1500393600, 250]);
        // 120 frames at 10 fps: the last one 11.9 s after the first.
        compare([evening.endTimestamp, evening.endMilliSecond], [1500393612, 150]);
        compare([evening.timeZoneOffset, evening.dayLightSaving], [19800, 0]);

        compare(morning.fileName, "morning.mp4");
        compare(morning.error, false);
        compare([morning.startTimestamp, morning.startMilliSecond], [1500343200, 400]);
        compare([morning.endTimestamp, morning.endMilliSecond], [1500343220, 300]);
        compare([morning.timeZoneOffset, morning.dayLightSaving], [28800, 1]);

        verify(/\/recording$/.test(morning.relayPath), morning.relayPath);
        compare(evening.relayPath, morning.relayPath);

        var rules = JSON.parse(morning.jsonRules);
        verify(rules.Counting.Door !== undefined);
        verify(rules.FlowPathCounting.Passage !== undefined);
        compare(Object.keys(JSON.parse(evening.jsonRules)), ["Counting"]);

        compare(morning.startLocaleText, VideoImporter.formatDateTime(ms(morning, "start")));
        compare(morning.startLocaleText.substr(0, 9), "10:00:00 ");
        compare(morning.endLocaleText.substr(0, 9), "10:00:20 ");
        compare(evening.startLocaleText.substr(0, 9), "00:00:00 ");
    }

    function test_timelines_follow_the_camera_counts() {
        var results = Future.results(importAll([rec.morning, rec.evening]));
        var cases = [
            { record: results[0], truth: truth(rec.morning),
              keys: ["Door@Counting", "Passage@FlowPathCounting"] },
            { record: results[1], truth: truth(rec.evening),
              keys: ["Door@Counting"] },
        ];
        cases.forEach(function (c) {
            var name = c.record.fileName;
            verify(c.truth.length > 1, name + ": the scene has crossings");
            compare(Object.keys(c.record.timelines), c.keys, name);
            var sumIn = 0, sumOut = 0;
            c.truth.forEach(function (t) { sumIn += t.in; sumOut += t.out; });
            var startMs = ms(c.record, "start"), endMs = ms(c.record, "end");
            c.keys.forEach(function (key) {
                var t = c.record.timelines[key];
                var label = name + " " + key;
                // Without counting errors the camera counted every crossing once.
                compare([t.totalIn, t.totalOut], [sumIn, sumOut], label);
                compare([t.globalMaxIn, t.globalMaxOut], [sumIn > 0 ? 1 : 0, sumOut > 0 ? 1 : 0], label);
                compare([t.startTimestamp, t.endTimestamp], [startMs, endMs], label);
                compare(perSecond(t), c.truth, label);
                var first = t.records[0], last = t.records[t.records.length - 1];
                compare([first.timestamp, first.in, first.out], [startMs, 0, 0], label);
                compare([last.timestamp, last.accIn, last.accOut], [endMs, sumIn, sumOut], label);
            });
        });
    }

    function test_progress_counts_files() {
        var values = [];
        var future = VideoImporter.importVideoFiles([rec.oneFrame, rec.evening, rec.noRules]);
        compare(Future.progressMaximum(future), 3);
        Future.onProgressValueChanged(future, function (value) { values.push(value); });
        var finished = false;
        Future.onFinished(future, function () { finished = true; });
        tryVerify(function () { return finished; }, 60000);
        compare(Future.progressValue(future), 3);
        verify(values.length > 0);
        compare(values[values.length - 1], 3);
        compare(Future.results(future).length, 3);
    }

    function test_one_frame_file() {
        var r = Future.results(importAll([rec.oneFrame]))[0];
        compare(r.error, false);
        compare([r.startTimestamp, r.startMilliSecond], [1500391800, 0]);
        compare([r.endTimestamp, r.endMilliSecond], [r.startTimestamp, r.startMilliSecond]);
        compare(r.timeZoneOffset, -12600);
        var t = r.timelines["Door@Counting"];
        compare(t.records.length, 1);
        compare(t.records[0].timestamp, ms(r, "start"));
        compare([t.startTimestamp, t.endTimestamp], [ms(r, "start"), ms(r, "start")]);
    }

    function test_unopenable_file_beside_a_good_one() {
        var relayPath = Future.results(importAll([rec.evening]))[0].relayPath;
        var results = Future.results(importAll([rec.broken, rec.oneFrame]));
        compare(results.length, 2);
        var broken = results[0];
        compare(broken.error, true);
        compare(broken.fileName, "broken.mp4");
        compare([broken.startTimestamp, broken.endTimestamp, broken.jsonRules], [0, 0, ""]);
        compare(Object.keys(broken.timelines).length, 0);
        compare(broken.relayPath, relayPath);
        compare(results[1].error, false);
        // The batch is refused as a whole: the store still lists the
        // previous import, and nothing is left beside it.
        compare(StoreProbe.files(relayPath), ["2017-07-19/1/2017-07-19.db"]);
        compare(StoreProbe.query(dayFile(relayPath, "2017-07-19"),
                                     "SELECT mfserial, pathname FROM mediafilediskmap"),
                [[0, rec.evening]]);
        compare(StoreProbe.files(relayPath + ".incoming"), []);
    }

    // Each failed file says why, in the words of the "Damaged video" dialog.
    function test_failure_names_the_reason_data() {
        return [
            { tag: "not a recording", file: function () { return rec.broken; },
              failure: "not a camera recording" },
            { tag: "missing", file: function () { return SampleFiles.folder + "/missing.mp4"; },
              failure: "cannot be read" },
            { tag: "pipe", file: function () { return SampleFiles.makeFifo("reason-pipe.mp4"); },
              failure: "cannot be read" },
            // The movie box last, as FFmpeg writes it: it is cut off with
            // the end, and the file does not open.
            { tag: "cut short, index last", failure: "cut short",
              file: function () { return SampleFiles.cutShort("cut-last.mp4", rec.morning, 0.6); } },
            // The movie box first: the file opens, and its samples reach
            // past the end.
            { tag: "cut short, index first", failure: "cut short",
              file: function () {
                  var whole = SampleFiles.generate("moovfirst.mp4", common.concat(
                      ["--duration", "4", "--moov-first"]));
                  return whole === "" ? "" : SampleFiles.cutShort("cut-first.mp4", whole, 0.6);
              } }
        ];
    }
    function test_failure_names_the_reason(data) {
        var file = data.file();
        verify(file !== "", data.tag);
        var results = Future.results(importAll([file, rec.oneFrame]));
        compare([results[0].error, results[0].failure], [true, data.failure]);
        compare([results[1].error, results[1].failure], [false, ""]);
    }

    // The same hour twice (the same path, a hard link, a copy) would count
    // twice: every recording that overlaps one of the same camera earlier in
    // the list is left out of the store and names that one. Recordings that
    // follow each other or meet at one frame, and other cameras, stay.
    function test_overlapping_recordings_are_left_out() {
        // 10:00:00.400 to 10:00:20.300, 10 frames a second.
        var morning = rec.morning;
        var link = SampleFiles.folder + "/morning-link.mp4";
        FileFixtures.remove(link);
        verify(FileFixtures.hardLink(morning, link));
        var copy = SampleFiles.folder + "/morning-copy.mp4";
        verify(FileFixtures.copy(morning, copy));
        function same(name, start, duration) {
            return SampleFiles.generate(name, common.concat(
                ["--duration", duration, "--seed", "3", "--flow-path", "--dst", "1", "--start", start]));
        }
        var touching = same("touching.mp4", "2017-07-18T10:00:20.300+08:00", "2");
        var following = same("following.mp4", "2017-07-18T10:00:30.000+08:00", "2");
        var inside = same("inside.mp4", "2017-07-18T10:00:05.000+08:00", "2");
        var otherCamera = SampleFiles.generate("othercamera.mp4", common.concat(
            ["--duration", "2", "--seed", "3", "--dst", "1", "--start", "2017-07-18T10:00:05.000+08:00"]));
        var files = [morning, morning, link, copy, touching, following, inside, otherCamera];
        files.forEach(function (f) { verify(f !== "", f); });
        var results = Future.results(importAll(files));
        compare(results.map(function (r) { return [r.fileName, r.error, r.overlapsWith]; }), [
            ["morning.mp4", false, ""],
            ["morning.mp4", false, "morning.mp4"],
            ["morning-link.mp4", false, "morning.mp4"],
            ["morning-copy.mp4", false, "morning.mp4"],
            ["touching.mp4", false, ""],
            ["following.mp4", false, ""],
            ["inside.mp4", false, "morning.mp4"],
            ["othercamera.mp4", false, ""]
        ]);
        // Only the kept recordings are in the store.
        var day = dayFile(results[0].relayPath, "2017-07-18");
        var listed = StoreProbe.query(day, "SELECT pathname FROM mediafilediskmap ORDER BY mfserial")
                .map(function (row) { return row[0]; });
        compare(listed, [morning, touching, following, otherCamera]);
    }

    // A named pipe never ends: opened for reading, it would hold the batch
    // (and the program's exit) for ever.
    function test_pipe_is_refused_like_an_unreadable_file() {
        var relayPath = Future.results(importAll([rec.evening]))[0].relayPath;
        var pipe = SampleFiles.makeFifo("pipe.mp4");
        verify(pipe !== "");
        var results = Future.results(importAll([pipe, rec.morning]));
        compare(results.length, 2);
        compare([results[0].fileName, results[0].error], ["pipe.mp4", true]);
        compare(results[1].error, false);
        compare(StoreProbe.files(relayPath), ["2017-07-19/1/2017-07-19.db"]);
    }

    function test_empty_list_clears_the_store() {
        var relayPath = Future.results(importAll([rec.evening]))[0].relayPath;
        compare(StoreProbe.files(relayPath), ["2017-07-19/1/2017-07-19.db"]);

        var future = importAll([]);
        verify(Future.isFinished(future));
        compare(Future.progressMaximum(future), 0);
        ignoreWarning("Future.results(): The result is not ready!");
        verify(!Future.results(future));
        compare(StoreProbe.files(relayPath), []);
    }

    function test_file_without_rules() {
        var r = Future.results(importAll([rec.noRules]))[0];
        compare(r.error, false);
        compare(r.jsonRules, "");
        compare(Object.keys(r.timelines).length, 0);
        compare([r.startTimestamp, r.startMilliSecond], [1500512400, 0]);
    }

    function test_day_databases() {
        var results = Future.results(importAll([rec.morning, rec.oneFrame, rec.evening]));
        var relayPath = results[0].relayPath;
        compare(StoreProbe.files(relayPath),
                ["2017-07-18/1/2017-07-18.db", "2017-07-19/1/2017-07-19.db"]);
        compare(day(results[1].startTimestamp), "2017-07-18");

        var media = "SELECT mfserial, intervalserial, pathname, startrecordtime, startrecordtimemsec, "
                + "endrecordtime, endrecordtimemsec, startcameratime, startcameratimemsec, "
                + "endcameratime, endcameratimemsec FROM mediafilediskmap ORDER BY mfserial";
        var intervals = "SELECT intervalserial, startrecordtime, startrecordtimemsec, endrecordtime, "
                + "endrecordtimemsec, recordtimezone, recorddlsaving, cameratimezone, cameradlsaving "
                + "FROM timeinterval ORDER BY intervalserial";
        compare(StoreProbe.query(dayFile(relayPath, "2017-07-18"), media), [
                    [0, 0, rec.morning, 1500343200, 400, 1500343220, 300, 1500343200, 400, 1500343220, 300],
                    [1, 1, rec.oneFrame, 1500391800, 0, 1500391800, 0, 1500391800, 0, 1500391800, 0]]);
        compare(StoreProbe.query(dayFile(relayPath, "2017-07-18"), intervals), [
                    [0, 1500343200, 400, 1500343220, 300, 16, -1, 16, -1],
                    [1, 1500391800, 0, 1500391800, 0, 62, 0, 62, 0]]);
        compare(StoreProbe.query(dayFile(relayPath, "2017-07-19"), media), [
                    [2, 2, rec.evening, 1500393600, 250, 1500393612, 150, 1500393600, 250, 1500393612, 150]]);
        compare(StoreProbe.query(dayFile(relayPath, "2017-07-19"), intervals), [
                    [2, 1500393600, 250, 1500393612, 150, 26, 0, 26, 0]]);
    }

    function test_single_file_import() {
        var done = false;
        var future = VideoImporter.import(rec.evening);
        Future.onFinished(future, function () { done = true; });
        tryVerify(function () { return done; }, 60000);
        var r = Future.results(future);
        compare(r.length, 1);
        compare(r[0].error, false);
        compare(StoreProbe.query(dayFile(r[0].relayPath, "2017-07-19"),
                                     "SELECT m.mfserial, m.intervalserial, t.intervalserial FROM mediafilediskmap m, timeinterval t"),
                [[1, 1, 1]]);

        done = false;
        future = VideoImporter.import(rec.broken);
        Future.onFinished(future, function () { done = true; });
        tryVerify(function () { return done; }, 60000);
        var failed = Future.results(future)[0];
        compare([failed.error, failed.relayPath], [true, ""]);
        // A failed single import leaves the store alone.
        compare(StoreProbe.files(r[0].relayPath), ["2017-07-19/1/2017-07-19.db"]);
    }

    function test_formatDateTime() {
        compare(VideoImporter.formatDateTime(0),
                "08:00:00 " + new Date(0).toLocaleDateString(Qt.locale(), Locale.ShortFormat));
    }

    // The camera's clock: the same instant in the zone the camera names,
    // whatever this computer's zone (here +08:00).
    function test_formatDateTimeAt_data() {
        var date = function (y, m, d) {
            return new Date(y, m, d).toLocaleDateString(Qt.locale(), Locale.ShortFormat);
        };
        return [
            { tag: "UTC", offset: 0, at: 0, text: "00:00:00 " + date(1970, 0, 1) },
            { tag: "behind UTC, the day before", offset: -5 * 3600, at: 0, text: "19:00:00 " + date(1969, 11, 31) },
            { tag: "half hours", offset: 5 * 3600 + 1800, at: 0, text: "05:30:00 " + date(1970, 0, 1) },
            { tag: "a camera at +08:00 at 10:00", offset: 8 * 3600, at: Date.UTC(2017, 6, 18, 2, 0, 0, 500),
              text: "10:00:00 " + date(2017, 6, 18) }
        ];
    }
    function test_formatDateTimeAt(data) {
        compare(VideoImporter.formatDateTimeAt(data.at, data.offset), data.text);
    }
}
