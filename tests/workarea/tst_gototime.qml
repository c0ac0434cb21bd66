import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "qrc:///Tallyscope/uikit/videotime.js" as VideoTime
import "../window"

// Where am I: the clock time of the frame shown and the position against the
// video's length beside the play controls, and Ctrl+G to type a clock time
// and go there, in the real window (local time Europe/Berlin: the recording
// starts at 12:00:00.400 there).
TestCase {
    name: "GoToTime"
    when: program.ready

    ProgramWindow { id: program }

    function initTestCase() {
        var clip = SampleFiles.generate("clip.mp4", ["--duration", "12", "--fps", "10", "--size", "160x120",
                                                     "--preset", "ultrafast",
                                                     "--start", "2017-07-18T10:00:00.400Z"]);
        verify(clip !== "");
        DialogDriver.choose([clip]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
        tryCompare(StoreProvider, "videoCurrentTimestamp", StoreProvider.videoStartTimestamp, 10000);
    }

    function keys() {
        tryVerify(program.activate);
    }

    function type(text) {
        for (var i = 0; i < text.length; i++)
            keyClick(text[i]);
    }

    function test_1_readout() {
        compare(program.find("currentClockText").text, "12:00:00.400");
        compare(program.find("videoPositionText").text, "0:00 / 0:12");
    }

    function test_2_goToATypedTime() {
        keys();
        var field = program.find("goToTimeField");
        verify(!field.visible);
        keyClick(Qt.Key_G, Qt.ControlModifier);
        verify(field.visible);
        compare(program.find("goToTimeInput").text, "12:00:00");
        program.shot("goto-time-field");

        // The date form types "-", which is also the speed key: the field
        // keeps every key while it is open.
        keyClick(Qt.Key_A, Qt.ControlModifier);
        type("2017-07-18 12:00:07");
        keyClick(Qt.Key_Return);
        verify(!field.visible);
        compare(StoreProvider.videoPlaySpeed, 0);
        tryCompare(StoreProvider, "videoCurrentSeqNum", 7, 10000);
        tryCompare(program.find("currentClockText"), "text", "12:00:07.000", 10000);
        compare(program.find("videoPositionText").text, "0:07 / 0:12");

        // The shortcuts act again: period steps a frame.
        keyClick(Qt.Key_Period);
        tryCompare(program.find("currentClockText"), "text", "12:00:07.100", 10000);
    }

    function test_3_badTimesKeepTheFieldOpen_data() {
        return [
            { tag: "not a time", text: "noon", error: "Type a time as hh:mm:ss" },
            { tag: "no such hour", text: "25:00:00", error: "Type a time as hh:mm:ss" },
            { tag: "outside the video", text: "13:00:00", error: "Not in this video (12:00:00 to 12:00:12)" }
        ];
    }
    function test_3_badTimesKeepTheFieldOpen(data) {
        keys();
        var before = StoreProvider.videoCurrentTimestamp;
        keyClick(Qt.Key_G, Qt.ControlModifier);
        keyClick(Qt.Key_A, Qt.ControlModifier);
        type(data.text);
        keyClick(Qt.Key_Return);
        var field = program.find("goToTimeField");
        verify(field.visible);
        compare(program.find("goToTimeError").text, data.error);
        if (data.tag === "outside the video")
            program.shot("goto-time-error");
        keyClick(Qt.Key_Escape);
        verify(!field.visible);
        wait(200);
        compare(StoreProvider.videoCurrentTimestamp, before);
    }

    // The parser on its own, over days and zones of the local clock.
    function test_4_parseClockTime_data() {
        var day = function (h, m, s, ms) { return new Date(2017, 6, 18, h, m, s, ms || 0).getTime(); };
        var next = function (h, m, s) { return new Date(2017, 6, 19, h, m, s).getTime(); };
        return [
            { tag: "seconds", text: "12:00:05", start: day(12, 0, 0, 400), end: day(12, 0, 12),
              expected: day(12, 0, 5) },
            { tag: "minutes only", text: "12:01", start: day(12, 0, 0), end: day(12, 5, 0),
              expected: day(12, 1, 0) },
            { tag: "with milliseconds", text: "12:00:05.25", start: day(12, 0, 0), end: day(12, 0, 12),
              expected: day(12, 0, 5, 250) },
            { tag: "the start's own second", text: "12:00:00", start: day(12, 0, 0, 400),
              end: day(12, 0, 12), expected: day(12, 0, 0, 400) },
            { tag: "after midnight", text: "00:00:05", start: day(23, 59, 50), end: next(0, 0, 20),
              expected: next(0, 0, 5) },
            { tag: "the first day that has it", text: "23:59:55", start: day(23, 59, 50),
              end: next(23, 59, 59), expected: day(23, 59, 55) },
            { tag: "dated", text: "2017-07-19 23:59:55", start: day(23, 59, 50), end: next(23, 59, 59),
              expected: next(23, 59, 55) },
            { tag: "past the end", text: "12:00:13", start: day(12, 0, 0), end: day(12, 0, 12),
              expected: undefined }
        ];
    }
    function test_4_parseClockTime(data) {
        var result = VideoTime.parseClockTime(data.text, data.start, data.end);
        compare(result.timestamp, data.expected);
        compare(result.error !== undefined, data.expected === undefined);
    }

    // With the camera's clock chosen a typed time is the camera's: a camera
    // at UTC+8 and one at UTC-5, each file in its own zone.
    function test_5_parseCameraClockTime_data() {
        var utc = function (d, h, m, s) { return Date.UTC(2017, 6, d, h, m, s); };
        var eastern = { start: utc(18, 2, 0, 0), end: utc(18, 2, 1, 0), zoneOffset: 8 * 3600 };
        var western = { start: utc(18, 15, 0, 0), end: utc(18, 15, 1, 0), zoneOffset: -5 * 3600 };
        var midnight = { start: utc(18, 15, 59, 50), end: utc(18, 16, 0, 20), zoneOffset: 8 * 3600 };
        return [
            { tag: "camera's hour", text: "10:00:05", zones: [eastern], expected: utc(18, 2, 0, 5) },
            { tag: "computer's hour is not the camera's", text: "04:00:05", zones: [eastern],
              expected: undefined, error: "Not in this video (10:00:00 to 10:01:00)" },
            { tag: "first file that shows it", text: "10:00:30", zones: [eastern, western],
              expected: utc(18, 2, 0, 30) },
            { tag: "dated", text: "2017-07-18 10:00:30", zones: [eastern, western],
              expected: utc(18, 2, 0, 30) },
            { tag: "the later file's clock", text: "10:00:40", zones: [western],
              expected: utc(18, 15, 0, 40) },
            { tag: "after the camera's midnight", text: "00:00:05", zones: [midnight],
              expected: utc(18, 16, 0, 5) },
            { tag: "dated on the camera's next day", text: "2017-07-19 00:00:05", zones: [midnight],
              expected: utc(18, 16, 0, 5) }
        ];
    }
    function test_5_parseCameraClockTime(data) {
        var zones = data.zones;
        var result = VideoTime.parseClockTime(data.text, zones[0].start, zones[zones.length - 1].end, zones);
        compare(result.timestamp, data.expected);
        compare(result.error, data.error);
    }
}
