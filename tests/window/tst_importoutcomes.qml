import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// What an import ends in, in the real window with the real store chain and
// playback cell: a canceled import (Cancel or Escape) and one overtaken by a
// newer import leave no trace, the previous video playing on; damaged files
// are named with the reason and the others can be imported; recordings of
// the same hour are left out and named.
TestCase {
    name: "ImportOutcomes"
    when: program.ready

    ProgramWindow { id: program }

    property var rec: ({})

    function recording(name, start, seconds) {
        var path = SampleFiles.generate(name, ["--duration", String(seconds || 4), "--fps", "10",
                                               "--size", "160x120", "--preset", "ultrafast",
                                               "--start", start]);
        verify(path !== "", name);
        return path;
    }

    // Enough hard links of a long recording that the import takes a while.
    function longBatch(count) {
        if (!rec.long)
            rec.long = recording("long.mp4", "2017-07-19T08:00:00.000Z", 600);
        var files = [];
        for (var i = 0; i < count; i++) {
            var link = SampleFiles.folder + "/long-" + i + ".mp4";
            FileFixtures.remove(link);
            verify(FileFixtures.hardLink(rec.long, link));
            files.push(link);
        }
        return files;
    }

    function initTestCase() {
        rec.first = recording("first.mp4", "2017-07-18T10:00:00.000Z", 30);
        rec.second = recording("second.mp4", "2017-07-18T11:00:00.000Z");
        rec.third = recording("third.mp4", "2017-07-18T12:00:00.000Z");
        rec.fourth = recording("fourth.mp4", "2017-07-18T13:00:00.000Z");
    }

    function init() {
        DialogDriver.reset();
        var dialogs = program.panel.dialogs;
        dialogs.importErrorDialog.close();
        dialogs.importLeftOutDialog.close();
        dialogs.importCutShortDialog.close();
        tryCompare(StoreProvider, "videoLoading", false, 30000);
    }

    function importAndWait(files, title) {
        Actions.importVideoFiles(files);
        tryCompare(StoreProvider, "videoLoading", false, 60000);
        tryCompare(StoreProvider, "videoTitle", title, 10000);
        tryCompare(StoreProvider, "videoStatus", "Ready", 10000);
    }

    function playing() {
        if (StoreProvider.videoStatus !== "Playing")
            return false;
        var before = StoreProvider.videoCurrentTimestamp;
        wait(600);
        return StoreProvider.videoCurrentTimestamp > before;
    }

    // The lines of a file list dialog, top to bottom.
    function fileLines(dialog) {
        var list = program.find("dialogFileList", dialog.contentItem);
        verify(list !== null);
        var lines = [];
        var items = list.contentItem.children;
        for (var i = 0; i < items.length; i++) {
            if (items[i].objectName === "dialogFileLine")
                lines.push({ y: items[i].y, text: items[i].text });
        }
        lines.sort(function (a, b) { return a.y - b.y; });
        return lines.map(function (line) { return line.text; });
    }

    function test_1_canceledImportLeavesThePreviousVideoPlaying_data() {
        return [
            { tag: "Cancel button", byKey: false },
            { tag: "Escape", byKey: true }
        ];
    }
    function test_1_canceledImportLeavesThePreviousVideoPlaying(data) {
        if (StoreProvider.videoTitle !== "first.mp4")
            importAndWait([rec.first], "first.mp4");
        var relayPath = StoreProvider.videoRelayPath;
        var storeBefore = StoreProbe.files(relayPath);
        if (StoreProvider.videoStatus !== "Playing")
            Actions.playPauseVideo();
        tryVerify(playing, 10000);

        Actions.importVideoFiles(longBatch(60));
        tryCompare(StoreProvider, "videoLoading", true);
        var cancel = program.find("importCancelButton");
        tryCompare(cancel, "visible", true);
        program.shot("import-cancel-" + (data.byKey ? "escape" : "button"));
        if (data.byKey) {
            tryVerify(program.activate);
            keyClick(Qt.Key_Escape);
        } else {
            mouseClick(cancel);
        }
        compare(StoreProvider.videoLoading, false);
        verify(!cancel.visible);
        compare(StoreProvider.videoTitle, "first.mp4");
        tryVerify(playing, 10000);
        // The canceled jobs never finish on screen nor in the store.
        wait(3000);
        compare(StoreProvider.videoTitle, "first.mp4");
        compare(program.panel.dialogs.importLeftOutDialog.opened, false);
        compare(StoreProbe.files(relayPath), storeBefore);
        verify(playing());
    }

    // Three files chosen while a long import runs: the three show, and the
    // older import neither replaces them later nor writes the store.
    function test_2_newestImportWins() {
        Actions.importVideoFiles(longBatch(60));
        tryCompare(StoreProvider, "videoLoading", true);
        wait(200);
        DialogDriver.choose([rec.second, rec.third, rec.fourth]);
        mouseClick(program.find("importButton"));
        tryCompare(StoreProvider, "videoTitle", "second.mp4", 30000);
        tryCompare(StoreProvider, "videoLoading", false);
        var relayPath = StoreProvider.videoRelayPath;
        var store = StoreProbe.files(relayPath);
        wait(4000);
        compare(StoreProvider.videoTitle, "second.mp4");
        compare(StoreProvider.videoTimelineSeqCount, 12);
        compare(StoreProbe.files(relayPath), store);
        compare(StoreProbe.query(relayPath + "/" + store[0], "SELECT pathname FROM mediafilediskmap")
                .map(function (row) { return row[0]; }), [rec.second, rec.third, rec.fourth]);
    }

    function test_3_damagedFilesAreNamedAndTheOthersImported() {
        var cut = SampleFiles.cutShort("cut.mp4", rec.second, 0.5);
        var notOne = SampleFiles.write("notes.mp4", "not a recording at all");
        Actions.importVideoFiles([rec.third, cut, notOne, rec.fourth]);
        var dialog = program.panel.dialogs.importErrorDialog;
        tryCompare(dialog, "opened", true, 30000);
        compare(program.find("dialogTitle", dialog.contentItem).text, "Damaged video");
        compare(program.find("dialogMessage", dialog.contentItem).text,
                "2 files are damaged and could not be imported");
        compare(fileLines(dialog), ["cut.mp4: cut short", "notes.mp4: not a camera recording"]);
        compare(StoreProvider.videoTitle, "second.mp4");
        program.shot("dialog-import-error-names");

        mouseClick(program.find("importOthersButton", dialog.contentItem));
        tryCompare(dialog, "opened", false);
        tryCompare(StoreProvider, "videoTitle", "third.mp4", 30000);
        tryCompare(StoreProvider, "videoLoading", false);
        compare(StoreProvider.videoTimelineSeqCount, 8);
        compare(dialog.opened, false);
    }

    function test_4_sameHourIsLeftOutAndNamed() {
        var copy = SampleFiles.folder + "/first-copy.mp4";
        FileFixtures.remove(copy);
        verify(FileFixtures.copy(rec.first, copy));
        importAndWait([rec.first, rec.second, copy, rec.first], "first.mp4");
        var dialog = program.panel.dialogs.importLeftOutDialog;
        tryCompare(dialog, "opened", true);
        compare(program.find("dialogTitle", dialog.contentItem).text, "Recordings left out");
        compare(fileLines(dialog), ["first-copy.mp4 overlaps first.mp4", "first.mp4 overlaps first.mp4"]);
        // The hour counts once: 30 s of the first and 4 s of the second.
        compare(StoreProvider.videoTimelineSeqCount, 34);
        program.shot("dialog-import-left-out");
        // The keys rest while it is open, as behind every dialog.
        verify(program.panel.dialogs.anyOpen);
        mouseClick(program.find("okButton", dialog.contentItem));
        tryCompare(dialog, "opened", false);
    }

    // A camera's fragmented recording whose power failed during its last
    // fragment: imported up to the last whole one, and the user is told
    // which file and up to when, on the clock chosen for times.
    function powerCut() {
        if (!rec.power) {
            var whole = recording("power.mp4", "2017-07-18T14:00:00.000+08:00", 8);
            rec.power = SampleFiles.fragmentedCut("power-cut.mp4", whole);
            verify(rec.power !== "");
        }
        return rec.power;
    }

    function test_5_cutFragmentIsNamed_data() {
        return [
            { tag: "this computer's zone", cameraZone: false, upTo: "06:00:0" },
            { tag: "the camera's zone", cameraZone: true, upTo: "14:00:0" }
        ];
    }
    function test_5_cutFragmentIsNamed(data) {
        powerCut();
        Actions.setVideoPreference("preferenceCameraTimeZone", data.cameraZone);
        var dialog = program.panel.dialogs.importCutShortDialog;
        importAndWait([rec.power], "power-cut.mp4");
        tryCompare(dialog, "opened", true);
        // The last fragment (from the key frame at 6 s) is left out.
        var start = Date.UTC(2017, 6, 18, 6, 0, 0);
        verify(StoreProvider.videoEndTimestamp >= start + 2000 && StoreProvider.videoEndTimestamp < start + 7000,
               StoreProvider.videoEndTimestamp - start);
        compare(program.find("dialogTitle", dialog.contentItem).text, "Recordings cut short");
        var upTo = StoreProvider.videoEndLocaleText;
        compare(upTo.slice(0, 7), data.upTo);
        compare(fileLines(dialog), ["power-cut.mp4: imported up to " + upTo]);
        if (data.cameraZone)
            program.shot("dialog-import-cut-short");
        mouseClick(program.find("okButton", dialog.contentItem));
        tryCompare(dialog, "opened", false);

        // A whole recording says nothing of the kind.
        importAndWait([rec.second], "second.mp4");
        wait(200);
        compare(dialog.opened, false);
        compare(StoreProvider.importCutShort, []);
        Actions.setVideoPreference("preferenceCameraTimeZone", false);
    }

    // An import with more than one thing to say: one dialog at a time, the
    // next when the one before is closed; Return answers only the one shown.
    function test_6_dialogsOfOneImportComeOneAfterAnother() {
        var copy = SampleFiles.folder + "/first-copy.mp4";
        FileFixtures.remove(copy);
        verify(FileFixtures.copy(rec.first, copy));
        var leftOut = program.panel.dialogs.importLeftOutDialog;
        var cutShort = program.panel.dialogs.importCutShortDialog;
        importAndWait([powerCut(), rec.first, copy], "power-cut.mp4");
        tryCompare(leftOut, "opened", true);
        wait(300);
        compare(cutShort.visible, false);
        program.shot("dialog-import-left-out-first");

        tryVerify(program.activate);
        keyClick(Qt.Key_Return);
        tryCompare(leftOut, "visible", false);
        tryCompare(cutShort, "opened", true);
        compare(program.find("dialogTitle", cutShort.contentItem).text, "Recordings cut short");
        keyClick(Qt.Key_Return);
        tryCompare(cutShort, "visible", false);
        wait(300);
        compare(leftOut.visible, false);
        compare(program.panel.dialogs.anyOpen, false);
    }
}
