import QtQuick 2.9
import QtTest 1.2
import Qt.labs.settings 1.0
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// A camera at UTC+8 recorded at 10:00 on its clock; this computer is in
// Berlin (UTC+2 in July), where that instant is 04:00. The times on screen
// and in the CSV follow the zone chosen among the display switches, and the
// choice is remembered.
TestCase {
    name: "TimeZone"
    when: program.ready

    ProgramWindow { id: program }
    Settings { id: preferences; category: "Preferences" }

    function initTestCase() {
        var clip = SampleFiles.generate("eastern.mp4", ["--duration", "20", "--fps", "5", "--size", "160x120",
                                                        "--preset", "ultrafast",
                                                        "--start", "2017-07-18T10:00:00.000+08:00"]);
        verify(clip !== "");
        DialogDriver.choose([clip]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoStatus", "Ready", 20000);
    }

    function hours(text) {
        return text.substring(0, 8);
    }

    function clickSwitch(name) {
        var row = program.find(name);
        verify(row !== null, name);
        mouseClick(row, row.width - 27, row.height / 2);
    }

    function shownTimes() {
        var range = program.find("timeRangeText").text.split(" ~ ");
        return [hours(range[0]), hours(range[1]), hours(StoreProvider.videoCurrentLocaleText)];
    }

    function csvHours() {
        var target = SampleFiles.folder + "/zone " + Date.now() + ".csv";
        DialogDriver.choose([target]);
        Actions.exportCsv();
        // The notice that tells where the file went: its OK answer.
        var notice = program.panel.dialogs.questionDialog;
        tryCompare(notice, "opened", true);
        mouseClick(program.find("okAnswer", notice.contentItem));
        tryCompare(notice, "visible", false);
        var lines = SampleFiles.read(target).split("\n").filter(function (line) {
            return line.charAt(0) === "\"";
        });
        verify(lines.length > 0);
        return lines.map(function (line) { return line.substring(12, 14); });
    }

    function unique(list) {
        return list.filter(function (v, i) { return list.indexOf(v) === i; });
    }

    function test_1_timesFollowTheChosenZone() {
        // This computer's zone at first.
        compare(StoreProvider.preferenceCameraTimeZone, false);
        compare(shownTimes(), ["04:00:00", "04:00:19", "04:00:00"]);
        compare(unique(csvHours()), ["04"]);
        tryVerify(program.activate);

        mouseClick(program.find("propertiesButton"));
        tryCompare(program.find("videoControlOverlay"), "visible", true);
        compare(program.find("switch_preferenceCameraTimeZone_off").checked, true);
        compare(program.find("switch_preferenceCameraTimeZone").checked, false);
        clickSwitch("switch_preferenceCameraTimeZone");
        compare(StoreProvider.preferenceCameraTimeZone, true);
        compare(program.find("switch_preferenceCameraTimeZone_off").checked, false);
        compare(shownTimes(), ["10:00:00", "10:00:19", "10:00:00"]);
        compare(hours(program.find("currentTimeText").text), "10:00:00");
        compare(program.find("currentClockText").text, "10:00:00.000");
        compare(program.find("timeLabel").text.slice(0, 5), "10:00");
        tryVerify(function () { return String(preferences.value("preferenceCameraTimeZone", "")) === "true"; });
        mouseMove(program.window.contentItem, 10, 600);
        // The knobs slide for 200 ms.
        wait(300);
        waitForRendering(program.window.contentItem);
        program.shot("workarea-camera-zone");

        // A typed time is on the camera's clock too.
        tryVerify(program.activate);
        keyClick(Qt.Key_G, Qt.ControlModifier);
        compare(program.find("goToTimeInput").text, "10:00:00");
        keyClick(Qt.Key_A, Qt.ControlModifier);
        "10:00:05".split("").forEach(function (c) { keyClick(c); });
        keyClick(Qt.Key_Return);
        verify(!program.find("goToTimeField").visible);
        tryCompare(StoreProvider, "videoCurrentSeqNum", 5, 10000);
        tryCompare(program.find("currentClockText"), "text", "10:00:05.000", 10000);

        // Frames shown later keep to the camera's clock.
        Actions.jumpToVideoPlayTimeByOffset(-2000);
        tryVerify(function () { return hours(StoreProvider.videoCurrentLocaleText) === "10:00:03"; }, 10000);
        tryCompare(program.find("currentClockText"), "text", "10:00:03.000", 10000);
        compare(unique(csvHours()), ["10"]);
        tryVerify(program.activate);

        clickSwitch("switch_preferenceCameraTimeZone_off");
        compare(StoreProvider.preferenceCameraTimeZone, false);
        compare(shownTimes(), ["04:00:00", "04:00:19", "04:00:03"]);
        compare(program.find("currentClockText").text, "04:00:03.000");
        compare(program.find("timeLabel").text.slice(0, 5), "04:00");
        tryVerify(function () { return String(preferences.value("preferenceCameraTimeZone", "")) === "false"; });
        mouseClick(program.find("propertiesButton"));
    }

    // An import made while the camera's zone is chosen shows it at once.
    function test_2_importInTheCamerasZone() {
        Actions.setVideoPreference("preferenceCameraTimeZone", true);
        var clip = SampleFiles.generate("western.mp4", ["--duration", "4", "--fps", "5", "--size", "160x120",
                                                        "--preset", "ultrafast",
                                                        "--start", "2017-07-18T10:00:00.000-05:00"]);
        DialogDriver.choose([clip]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoTitle", "western.mp4", 20000);
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        compare(shownTimes(), ["10:00:00", "10:00:03", "10:00:00"]);
        Actions.setVideoPreference("preferenceCameraTimeZone", false);
        // 15:00 UTC is 17:00 in Berlin.
        compare(shownTimes(), ["17:00:00", "17:00:03", "17:00:00"]);
    }
}
