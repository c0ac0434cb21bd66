import QtQuick 2.0
import QtTest 1.2
import Future 1.0
import Tallyscope.store 1.0
import Tallyscope.system 1.0
import Countproof.Testing 1.0

// The whole road: recordings imported by VideoImporter, whose store the
// holder's cell then plays with the calls the video middleware makes.
TestCase {
    id: testCase
    name: "PlayImportedRecordings"

    MainViewCell {
        id: holder
    }

    property var records: []
    property var log: ({ frames: [], states: [] })

    Connections {
        target: holder.viewcell
        function onOneFramePresented(cameraTime, recordingTime, streamingTime) {
            log.frames.push({ cameraTime: holder.viewcell.cameraTime, signalled: cameraTime,
                              metj: holder.viewcell.metj });
        }
        function onPlayStateChanged() {
            log.states.push(holder.viewcell.playState);
        }
    }

    function ms(record, which) {
        return record[which + "Timestamp"] * 1000 + record[which + "MilliSecond"];
    }

    function initTestCase() {
        var common = ["--size", "64x48", "--fps", "10", "--preset", "ultrafast"];
        var first = SampleFiles.generate("first.mp4", common.concat(
            ["--duration", "3", "--start", "2017-07-18T10:00:00.400+08:00"]));
        // Half an hour later: a gap that playing must leave out.
        var second = SampleFiles.generate("second.mp4", common.concat(
            ["--duration", "2", "--seed", "2", "--start", "2017-07-18T10:30:00.000+08:00"]));
        verify(first !== "" && second !== "");

        var finished = false;
        var future = VideoImporter.importVideoFiles([first, second]);
        Future.onFinished(future, function () { finished = true; });
        tryVerify(function () { return finished; }, 60000);
        records = Future.results(future);
        compare(records.length, 2);
        verify(!records[0].error && !records[1].error);

        // What the reducer makes of the records.
        StoreProvider.videoRelayPath = records[0].relayPath;
        StoreProvider.videoPlayTimestamp = ms(records[0], "start");
        StoreProvider.videoStartTimestamp = ms(records[0], "start");
        StoreProvider.videoEndTimestamp = ms(records[1], "end");
        StoreProvider.videoJsonRules = records[0].jsonRules;
    }

    function init() {
        holder.viewcell.Stop();
        log.frames = [];
        log.states = [];
        StoreProvider.videoPlaySpeed = 0;
    }

    function test_firstFrameAfterImport() {
        var cell = holder.viewcell;
        // After an import the middleware calls these three, without Stop().
        cell.Play();
        cell.Pause();
        cell.NextFrame();
        tryVerify(function () { return log.frames.length === 1; }, 30000);
        compare(cell.cameraTime, ms(records[0], "start"));
        compare(log.frames[0].signalled, ms(records[0], "start"));
        compare(cell.playState, 2);
        compare(new Date(log.frames[0].metj.Time).getTime(), ms(records[0], "start"));
        verify(cell.jsonRules.Counting !== undefined);
        wait(200);
        compare(log.frames.length, 1, "paused: no more frames");
    }

    function test_playsBothFilesToTheEnd() {
        var cell = holder.viewcell;
        StoreProvider.videoPlaySpeed = 3;
        cell.Stop();
        cell.Play();
        tryVerify(function () { return cell.playState === 1; }, 30000);

        var times = log.frames.map(function (f) { return f.cameraTime; });
        compare(times[0], ms(records[0], "start"));
        for (var i = 1; i < times.length; ++i) {
            verify(times[i] > times[i - 1], "camera time moves forward");
            verify(times[i] <= ms(records[0], "end") || times[i] >= ms(records[1], "start"),
                   "nothing from the gap");
            compare(new Date(log.frames[i].metj.Time).getTime(), times[i]);
        }
        verify(times.indexOf(ms(records[1], "start")) >= 0, "the second file plays from its start");
        compare(log.states, [0, 1]);
        // The video middleware's test for the end of the video.
        verify(Math.abs(cell.cameraTime - StoreProvider.videoEndTimestamp) <= 1000);
        compare(cell.cameraTime, ms(records[1], "end"));
    }
}
