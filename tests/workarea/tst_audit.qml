import QtQuick 2.9
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "../window"

// A sampled audit in the real window on a generated two-minute recording:
// the panel's settings and the drawing's answer to wrong ones, the clips
// drawn, play held inside the current clip, counting with the hotkeys,
// "Next clip" and the result. The tests build on each other, in the order of
// their names.
TestCase {
    name: "Audit"
    when: program.ready

    ProgramWindow { id: program }

    property string recording: ""

    function initTestCase() {
        recording = SampleFiles.generate("audit.mp4", ["--duration", "120", "--fps", "2", "--size", "160x120",
                                                      "--preset", "ultrafast", "--people", "40", "--seed", "3",
                                                      "--start", "2017-07-18T10:00:00.000Z", "--flow-path"]);
        verify(recording !== "");
    }

    function find(name) {
        var item = program.find(name);
        verify(item, name);
        return item;
    }

    function picture(name) {
        mouseMove(program.window.contentItem, 10, 300);
        waitForRendering(program.window.contentItem);
        program.shot(name);
    }

    // Replaces a field's text as the user does: click, select all, type.
    function typeInto(name, text) {
        var field = find(name);
        tryVerify(program.activate);
        mouseClick(field);
        tryVerify(function () { return field.activeFocus; });
        keyClick(Qt.Key_A, Qt.ControlModifier);
        keyClick(Qt.Key_Delete);
        for (var i = 0; i < text.length; i++)
            keyClick(text.charAt(i));
        compare(field.text, text);
    }

    function clock(timestamp) {
        return Qt.formatTime(new Date(timestamp), "hh:mm:ss");
    }

    function test_1_settingsAndWrongInput() {
        DialogDriver.choose([recording]);
        mouseClick(find("importButton"));
        tryCompare(StoreProvider, "videoLoading", false, 20000);
        tryVerify(function () { return StoreProvider.videoTimelineSeqCount > 0; }, 20000);

        var panel = find("auditPanel");
        verify(!panel.visible);
        mouseClick(find("auditButton"));
        tryCompare(panel, "opened", true);
        compare(find("auditTotalField").text, "30");
        compare(find("auditClipField").text, "5");
        picture("audit-settings");

        // The defaults ask for more than two minutes of video.
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Null");
        verify(StoreProvider.auditError !== "");
        var error = find("auditErrorText");
        compare(error.text, StoreProvider.auditError);
        verify(error.visible);
        picture("audit-error");

        // Not a number: the drawing's answer too, no audit.
        typeInto("auditClipField", "x");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Null");
        verify(find("auditErrorText").text !== "");
    }

    function test_2_clipsAreCountedOneByOne() {
        // 45 s in clips of 15 s: three clips.
        typeInto("auditTotalField", "0.75");
        typeInto("auditClipField", "0.25");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditError, "");
        compare(StoreProvider.auditStatus, "Running");
        compare(StoreProvider.manualCounterStatus, "Running");
        var clips = StoreProvider.auditDraw.clips;
        compare(clips.length, 3);
        verify(find("auditSeedText").text.indexOf(String(StoreProvider.auditSeed)) >= 0);
        compare(find("auditClipText").text, "Clip 1 of 3, " + clock(clips[0].startTimestamp) + "-"
                + clock(clips[0].endTimestamp));
        tryVerify(function () {
            return Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000 === clips[0].startTimestamp;
        }, 10000, "the first clip is shown");
        picture("audit-running");

        // Play runs to the clip's end and pauses there.
        tryVerify(program.activate);
        keyClick(Qt.Key_Space);
        tryCompare(StoreProvider, "videoStatus", "Playing");
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Down);
        tryCompare(StoreProvider, "videoStatus", "Paused", 40000);
        compare(StoreProvider.videoPlayTimestamp, clips[0].endTimestamp);
        compare(StoreProvider.auditClipIndex, 0);

        mouseClick(find("auditNextButton"));
        compare(StoreProvider.auditClipIndex, 1);
        compare(find("auditClipText").text, "Clip 2 of 3, " + clock(clips[1].startTimestamp) + "-"
                + clock(clips[1].endTimestamp));
        tryVerify(function () {
            return Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000 === clips[1].startTimestamp;
        }, 10000, "the second clip is shown");

        // A step back from the clip's first second stays in the clip.
        tryVerify(program.activate);
        keyClick(Qt.Key_Left);
        verify(StoreProvider.videoPlayTimestamp >= clips[1].startTimestamp);

        mouseClick(find("auditNextButton"));
        mouseClick(find("auditNextButton"));
        compare(StoreProvider.auditStatus, "Done");
        var result = StoreProvider.auditResult;
        compare([result.manualIn, result.manualOut], [1, 1]);
        // The figures as the audit CSV writes them.
        compare(find("auditAccuracyText").text, "Accuracy over 3 clips: "
                + (result.accuracy * 100).toFixed(2) + "%");
        verify(find("auditResult").visible);
        var ratio = result.ratio.all;
        verify(ratio.low !== null && ratio.high !== null, "two clips in the stratum give an interval");
        compare(find("auditRatioText").text, "Whole video, true/camera: " + ratio.estimate.toFixed(4)
                + " (95\u00A0%: " + ratio.low.toFixed(4) + " to " + ratio.high.toFixed(4) + ")");
        var totalIn = result.totals["in"];
        verify(find("auditTotalsText").text.indexOf("Estimated true totals: in " + totalIn.estimate.toFixed(1)) === 0,
               find("auditTotalsText").text);
        picture("audit-done");

        // Close only hides the result: the Audit button shows it again, and
        // "New audit" goes back to the settings.
        mouseClick(find("auditCloseButton"));
        tryCompare(find("auditPanel"), "visible", false);
        compare(StoreProvider.auditStatus, "Done");
        mouseClick(find("auditButton"));
        tryCompare(find("auditPanel"), "opened", true);
        verify(find("auditAccuracyText").visible);
        mouseClick(find("auditNewButton"));
        compare(StoreProvider.auditStatus, "Null");
        verify(find("auditStartButton").visible);
        mouseClick(find("auditCloseButton"));
        tryCompare(find("auditPanel"), "visible", false);
    }

    // ---- The rule and the seed chosen, the CSV exported ------------------------

    property var firstDraw: []
    property string otherRule: ""

    function dialogs() {
        return program.panel.dialogs;
    }

    function dialogText(popup, name) {
        return program.find(name, popup.contentItem).text;
    }

    function waitOpened(popup) {
        tryCompare(popup, "opened", true);
        waitForRendering(program.window.contentItem);
    }

    function startsOf(draw) {
        return draw.clips.map(function (clip) { return clip.startTimestamp; });
    }

    function csvTime(timestamp) {
        return "\"" + Qt.formatDateTime(new Date(timestamp), "yyyy-MM-dd'T'hh:mm:ss") + "\"";
    }

    function fixed(value, digits) {
        return value === null || value === undefined ? "" : value.toFixed(digits);
    }

    // Picks a rule in a rule chooser with the mouse.
    function chooseRule(box, rule) {
        mouseClick(box);
        tryCompare(box.popup, "opened", true);
        var list = box.popup.contentItem;
        var index = box.find(rule);
        verify(index >= 0, rule);
        var item = list.itemAtIndex(index);
        verify(item, "the list shows " + rule);
        mouseClick(item);
        tryCompare(box.popup, "visible", false);
        compare(box.currentText, rule);
    }

    function clipShown(clip) {
        tryVerify(function () {
            return Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000 === clip.startTimestamp;
        }, 10000, "the clip at " + clock(clip.startTimestamp) + " is shown");
    }

    function test_3_ruleAndSeedChosenThenExported() {
        var rules = StoreProvider.videoJsonRuleList;
        compare(rules.length, 2);
        otherRule = rules[1];
        verify(StoreProvider.currentRule !== otherRule);

        mouseClick(find("auditButton"));
        var panel = find("auditPanel");
        tryCompare(panel, "opened", true);
        var ruleBox = find("auditRuleBox");
        compare(ruleBox.currentText, StoreProvider.currentRule, "the current rule first");
        verify(!find("auditExportButton").visible);

        chooseRule(ruleBox, otherRule);
        compare(StoreProvider.currentRule, rules[0], "choosing for the audit changes nothing yet");
        typeInto("auditTotalField", "0.5");
        typeInto("auditClipField", "0.25");
        typeInto("auditSeedField", "4242");
        picture("audit-settings-rule-seed");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditError, "");
        compare(StoreProvider.auditStatus, "Running");
        compare([StoreProvider.auditRule, StoreProvider.auditSeed], [otherRule, 4242]);
        // The audit counts its rule: the rule selector above shows it.
        compare(StoreProvider.currentRule, otherRule);
        compare(find("rulesComboBox").currentText, otherRule);
        compare(find("auditSeedText").text, "Seed: 4242 (rule " + otherRule + ")");

        var draw = StoreProvider.auditDraw;
        compare(draw.clips.length, 2);
        firstDraw = startsOf(draw);
        verify(!find("auditExportButton").visible, "nothing to export before a clip is counted");
        DialogDriver.reset();
        Actions.exportAuditCsv();
        compare(DialogDriver.handled.length, 0, "no save dialog without a counted clip");

        // Clip 1: two in, one out; clip 2: one out.
        clipShown(draw.clips[0]);
        tryVerify(program.activate);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Down);
        compare(find("auditCurrentCountsText").text, "Counted in this clip: 2 in, 1 out");
        mouseClick(find("auditNextButton"));
        compare(find("auditCurrentCountsText").text, "Counted in this clip: 0 in, 0 out");
        verify(find("auditExportButton").visible, "a counted clip can be exported");
        clipShown(draw.clips[1]);
        picture("audit-running-export");
        tryVerify(program.activate);
        keyClick(Qt.Key_Down);
        mouseClick(find("auditNextButton"));
        compare(StoreProvider.auditStatus, "Done");
        var result = StoreProvider.auditResult;
        compare([result.manualIn, result.manualOut], [2, 2]);
        picture("audit-done-export");

        // Each clip's camera and manual counts on demand.
        var table = find("auditClipTable");
        verify(!table.visible);
        mouseClick(find("auditClipsToggle"));
        tryCompare(table, "visible", true);
        var cells = [];
        for (var c = 0; c < table.children.length; c++) {
            if (table.children[c].objectName === "auditClipCell")
                cells.push(table.children[c].text);
        }
        compare(cells, ["1", clock(draw.clips[0].startTimestamp),
                        draw.clips[0].cameraIn + " / " + draw.clips[0].cameraOut, "2 / 1",
                        "2", clock(draw.clips[1].startTimestamp),
                        draw.clips[1].cameraIn + " / " + draw.clips[1].cameraOut, "0 / 1"]);
        picture("audit-done-clips");
        mouseClick(find("auditClipsToggle"));
        tryCompare(table, "visible", false);

        // Export through the save dialog. The counting keys rest while it is
        // open: a press reaching the window there counts nothing.
        var manualBefore = [StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut];
        var target = SampleFiles.folder + "/audit export/result.csv";
        verify(FileFixtures.makeFolder(SampleFiles.folder + "/audit export"));
        var pressedInDialog = false;
        var onShown = function () {
            KeyHold.hold(program.window, Qt.Key_Up, 10);
            pressedInDialog = true;
        };
        DialogDriver.reset();
        DialogDriver.fileDialogShown.connect(onShown);
        DialogDriver.choose([target]);
        mouseClick(find("auditExportButton"));
        DialogDriver.fileDialogShown.disconnect(onShown);
        tryCompare(DialogDriver, "pendingAnswers", 0);
        verify(pressedInDialog);
        tryCompare(KeyHold, "holding", false, 5000);
        compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], manualBefore);

        var dialog = DialogDriver.handled[0];
        compare(dialog.title, "Export File Name");
        compare(dialog.fileName, ("audit.mp4-" + otherRule + "-audit.csv").replace(/[\/\\:]/g, "_"));

        // The notice says where the file went.
        var notice = dialogs().questionDialog;
        waitOpened(notice);
        compare(dialogText(notice, "dialogMessage"), "Saved to " + target);
        picture("audit-export-saved");
        mouseClick(program.find("okAnswer", notice.contentItem));
        tryCompare(notice, "visible", false);

        var clips = draw.clips;
        var manual = [[2, 1], [0, 1]];
        var cameraIn = clips[0].cameraIn + clips[1].cameraIn;
        var cameraOut = clips[0].cameraOut + clips[1].cameraOut;
        var rate = 1 - (Math.abs(cameraIn - 2) + Math.abs(cameraOut - 2)) / 4;
        var expected = [
            "Clip,Start,End,Camera In,Camera Out,Manual In,Manual Out",
            ["1", csvTime(clips[0].startTimestamp), csvTime(clips[0].endTimestamp), clips[0].cameraIn,
             clips[0].cameraOut, 2, 1].join(","),
            ["2", csvTime(clips[1].startTimestamp), csvTime(clips[1].endTimestamp), clips[1].cameraIn,
             clips[1].cameraOut, 0, 1].join(","),
            ["Total", "", "", cameraIn, cameraOut, 2, 2].join(","),
            " ",
            "Camera Accuracy Rate,,,,,," + (rate * 100).toFixed(2) + "%",
            " ",
            "Whole Video,True/Camera,Low 95%,High 95%,True Total,Low 95%,High 95%"
        ];
        [["In", "in"], ["Out", "out"], ["In and Out", "all"]].forEach(function (row) {
            var ratio = result.ratio[row[1]] || {};
            var total = result.totals[row[1]] || {};
            expected.push([row[0], fixed(ratio.estimate, 4), fixed(ratio.low, 4), fixed(ratio.high, 4),
                           fixed(total.estimate, 1), fixed(total.low, 1), fixed(total.high, 1)].join(","));
        });
        expected = expected.concat([" ", "Rule," + otherRule, "Seed,4242", "Total Seconds,30", "Clip Seconds,15",
                                    "Clips Counted,2 of 2"]);
        compare(SampleFiles.read(target).split("\n"), expected);
        compare(clips[0].endTimestamp - clips[0].startTimestamp, 14000, "a clip's last second ends it");

        // Out of the dialogs the same press counts: the press above was real.
        tryVerify(program.activate);
        KeyHold.hold(program.window, Qt.Key_Up, 10);
        tryCompare(KeyHold, "holding", false, 5000);
        compare(StoreProvider.manualCounterTotalIn, manualBefore[0] + 1);
    }

    function test_4_exportErrorNamesThePath() {
        compare(StoreProvider.auditStatus, "Done");
        var error = dialogs().errorDialog;
        var target = SampleFiles.folder + "/no such folder/audit.csv";
        DialogDriver.choose([target]);
        mouseClick(find("auditExportButton"));
        waitOpened(error);
        compare(dialogText(error, "dialogTitle"), "Export CSV Error");
        var message = dialogText(error, "dialogMessage");
        verify(message.indexOf("Could not write " + target + ": ") === 0, message);
        verify(message.length > ("Could not write " + target + ": ").length, message);
        mouseClick(program.find("okButton", error.contentItem));
        tryCompare(error, "visible", false);
        // The result stays for another try.
        compare(StoreProvider.auditStatus, "Done");
        verify(find("auditExportButton").visible);
    }

    function test_5_sameSeedSameClipsAndWrongSeeds() {
        // Back to the settings; they keep the lengths.
        mouseClick(find("auditNewButton"));
        compare(StoreProvider.auditStatus, "Null");
        compare(find("auditTotalField").text, "0.5");
        compare(find("auditClipField").text, "0.25");
        var ruleBox = find("auditRuleBox");
        compare(ruleBox.currentText, otherRule);

        typeInto("auditSeedField", "4242");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Running");
        compare(startsOf(StoreProvider.auditDraw), firstDraw, "the same seed draws the same clips");
        mouseClick(find("auditEndButton"));
        compare(StoreProvider.auditStatus, "Null");

        // The validation of this rule still runs: an audit of another rule
        // counts there, and this rule keeps its counts for later.
        compare(StoreProvider.manualCounterStatus, "Running");
        var kept = [StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut];
        var firstRule = StoreProvider.videoJsonRuleList[0];
        chooseRule(ruleBox, firstRule);
        typeInto("auditSeedField", "4242");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditError, "");
        compare(StoreProvider.auditStatus, "Running");
        compare([StoreProvider.auditRule, StoreProvider.currentRule], [firstRule, firstRule]);
        compare(find("rulesComboBox").currentText, firstRule);
        compare(StoreProvider.manualCounterStatus, "Running");
        mouseClick(find("auditEndButton"));
        chooseRule(find("rulesComboBox"), otherRule);
        compare(StoreProvider.currentRule, otherRule);
        compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], kept);
        compare(ruleBox.currentText, otherRule, "the audit's chooser follows the current rule");

        // Seeds that are no whole number of 32 bits are answered; empty
        // draws with a new one.
        var wrong = ["12x", "-3", "1.5", "4294967296", "99999999999999999999"];
        for (var i = 0; i < wrong.length; i++) {
            typeInto("auditSeedField", wrong[i]);
            mouseClick(find("auditStartButton"));
            compare(StoreProvider.auditStatus, "Null", wrong[i]);
            compare(find("auditErrorText").text,
                    "The seed must be a whole number from 0 to 4294967295; leave it empty for a new one.", wrong[i]);
        }
        picture("audit-seed-error");
        typeInto("auditSeedField", "");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Running");
        compare(StoreProvider.auditError, "");
        verify(StoreProvider.auditSeed >= 0 && StoreProvider.auditSeed <= 4294967295);
        mouseClick(find("auditEndButton"));
        mouseClick(find("auditCloseButton"));
        tryCompare(find("auditPanel"), "visible", false);
    }

    // ---- Where the panel goes ----------------------------------------------

    function boxOf(item) {
        return item.mapToItem(program.window.contentItem, 0, 0, item.width, item.height);
    }

    function overlaps(a, b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }

    function test_6_panelLeavesTheControlsAndCountsFree_data() {
        return [{ tag: "1024 x 768", width: 1024, height: 768 }, { tag: "1920 x 1080", width: 1920, height: 1080 }];
    }

    // While a clip is counted the picture, the player's controls and the
    // counts stay in sight, at the smallest window and a large one.
    function test_6_panelLeavesTheControlsAndCountsFree(data) {
        var window = program.window;
        window.width = data.width;
        window.height = data.height;
        tryCompare(window.contentItem, "width", data.width);
        tryCompare(window.contentItem, "height", data.height);

        var panel = find("auditPanel");
        if (!panel.opened)
            mouseClick(find("auditButton"));
        tryCompare(panel, "opened", true);
        typeInto("auditTotalField", "0.5");
        typeInto("auditClipField", "0.25");
        mouseClick(find("auditStartButton"));
        compare(StoreProvider.auditStatus, "Running");
        // The tallest the panel gets while counting: with "Export audit".
        mouseClick(find("auditNextButton"));
        waitForRendering(window.contentItem);

        var box = boxOf(panel.contentItem.parent);
        verify(box.x >= 0 && box.y >= 0 && box.x + box.width <= data.width && box.y + box.height <= data.height,
               "inside the window: " + box);
        ["videoPlayerPanel", "videoToolBar"].forEach(function (name) {
            verify(!overlaps(box, boxOf(find(name))), name + " " + boxOf(find(name)) + " panel " + box);
        });
        var counters = find("counterView");
        var counts = boxOf(counters);
        counts.x += counters.contentLeft;
        counts.width -= counters.contentLeft;
        verify(!overlaps(box, counts), "counts " + counts + " panel " + box);
        picture("audit-panel-" + data.width + "x" + data.height);

        mouseClick(find("auditEndButton"));
        mouseClick(find("auditCloseButton"));
        tryCompare(panel, "visible", false);
        window.width = 1024;
        window.height = 768;
    }
}
