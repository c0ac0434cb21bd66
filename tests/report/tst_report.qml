import QtQuick 2.0
import QtTest 1.2
import Countproof.Testing 1.0
import Tallyscope.system 1.0
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import Tallyscope.reducers 1.0
import "qrc:///Tallyscope/reducers/timeline.js" as Timeline
import "../middleware"

// A validation of the demo recordings (their short version) with counts that
// differ from the camera's here and there, exported as CSV and as report:
// the report read back says what the CSV says, names the recordings by their
// real digests and shows every disagreement in a picture with the rule on it.
TestCase {
    name: "Report"
    when: windowShown

    StoreChain { id: chain }

    property var files: []
    property string rule: ""

    function initTestCase() {
        // As scripts/make-samples.sh makes them with "short".
        files = [
            SampleFiles.generate("door-2017-07-18-1000.mp4", ["--start", "2017-07-18T10:00:00.400+08:00",
                "--duration", "24", "--seed", "1", "--people", "8", "--flow-path", "--exclusive-area"]),
            SampleFiles.generate("door-2017-07-18-1003.3gp", ["--start", "2017-07-18T10:03:30.000+08:00",
                "--duration", "18", "--seed", "2", "--people", "5", "--flow-path", "--exclusive-area"]),
            SampleFiles.generate("door-2017-07-19-1415.mp4", ["--start", "2017-07-19T14:15:00.000+08:00",
                "--duration", "12", "--seed", "3", "--people", "4", "--flow-path", "--exclusive-area",
                "--miss-rate", "0.1", "--double-rate", "0.05"])];
        files.forEach(function (file) { verify(file !== ""); });
        chain.build();
        DialogDriver.choose(files);
        Actions.importVideoFiles();
        tryCompare(StoreProvider, "videoStatus", "Ready", 30000);
        rule = StoreProvider.videoJsonRuleList[0];
        Actions.selectRule(rule);
        ReportWriter.operatorName = "Ann Tester";
    }

    function init() {
        DialogDriver.reset();
    }

    // A failed test leaves no audit or counts behind for the next.
    function cleanup() {
        Actions.endAudit();
        Actions.dispatch({ type: "abortManualCounter" });
    }

    // Counts every second of the video: as the camera did, except one in
    // more at every fourth second the camera counted and one out less at
    // every fifth. Returns the number of seconds that then disagree.
    function validateWholeVideo() {
        Actions.startManualCounter();
        var camera = {};
        StoreProvider.timelineRecords.forEach(function (r) { camera[r.timestamp] = r; });
        var counted = 0;
        var disagreeing = 0;
        for (var seq = 0; seq < StoreProvider.videoTimelineSeqCount; seq++) {
            Actions.jumpToVideoPlayTime(seq, "Paused");
            chain.cell.present(StoreProvider.videoPlayTimestamp);
            var second = Math.floor(StoreProvider.videoCurrentTimestamp / 1000) * 1000;
            var r = camera[second];
            if (!r || r["in"] + r.out === 0)
                continue;
            counted++;
            var manualIn = r["in"] + (counted % 4 === 0 ? 1 : 0);
            var manualOut = r.out - (counted % 5 === 0 && r.out > 0 ? 1 : 0);
            for (var i = 0; i < manualIn; i++)
                Actions.incManualCounter("in");
            for (var o = 0; o < manualOut; o++)
                Actions.incManualCounter("out");
            if (manualIn !== r["in"] || manualOut !== r.out)
                disagreeing++;
        }
        return disagreeing;
    }

    function makeReport(target) {
        DialogDriver.reset();
        DialogDriver.choose([target]);
        Actions.exportReport();
        var dialog = DialogDriver.handled[0];
        compare(dialog.title, "Report File Name");
        compare(dialog.fileName, "door-2017-07-18-1000.mp4-" + rule + ".pdf");
        verify(StoreProvider.reportProgress >= 0, "the report is made in the background");
        tryCompare(StoreProvider, "reportProgress", -1, 60000);
        verify(SampleFiles.exists(target));
    }

    function csvLines(path) {
        return SampleFiles.read(path).split("\n");
    }

    function test_reportAgreesWithTheCsv() {
        var disagreeing = validateWholeVideo();
        verify(disagreeing > 0);
        // The seconds the marks show, counts matched within the tolerance.
        var marks = StoreProvider.manualCounterDisagreements.slice();
        verify(marks.length > 0);

        var csvPath = SampleFiles.folder + "/result.csv";
        DialogDriver.choose([csvPath]);
        Actions.exportCsv();
        var csv = csvLines(csvPath);
        var totals = csv[csv.length - 3].split(",");
        compare(totals[0], "Total");
        var rate = csv[csv.length - 1].split(",")[4];

        var pdf = SampleFiles.folder + "/report.pdf";
        makeReport(pdf);
        var text = PdfProbe.text(pdf);
        verify(text.length > 0);

        // The figures are the CSV's.
        verify(text.indexOf("Rule " + rule) >= 0, text);
        verify(text.indexOf("Camera totals: in " + totals[1] + ", out " + totals[2]) >= 0, text);
        verify(text.indexOf("Manual totals: in " + totals[3] + ", out " + totals[4]) >= 0, text);
        verify(text.indexOf("Camera accuracy rate: " + rate + " (in ") >= 0, text);
        verify(text.indexOf("(whole video: yes)") >= 0, text);
        verify(text.indexOf("Operator: Ann Tester") >= 0, text);
        verify(text.indexOf("Countproof " + StoreProvider.version) >= 0, text);
        verify(text.indexOf("Page 1 of ") >= 0, text);

        // The in and out rates apart, by the same formula.
        var ci = Number(totals[1]), co = Number(totals[2]), mi = Number(totals[3]), mo = Number(totals[4]);
        var inRate = ((1 - Math.abs(ci - mi) / mi) * 100).toFixed(2) + "%";
        var outRate = mo === 0 ? "0.00%" : ((1 - Math.abs(co - mo) / mo) * 100).toFixed(2) + "%";
        verify(text.indexOf("(in " + inRate + ", out " + outRate + ")") >= 0, text);

        // The hourly table adds up to the totals: rows "YYYY-MM-DDTHH:00  a  b  c  d".
        var sums = [0, 0, 0, 0];
        var hourRows = text.split("\n").filter(function (line) {
            return /^\s*\d{4}-\d\d-\d\dT\d\d:00\s+\d+\s+\d+\s+\d+\s+\d+\s*$/.test(line);
        });
        verify(hourRows.length >= 2, text); // two days
        hourRows.forEach(function (line) {
            var f = line.trim().split(/\s+/);
            for (var i = 0; i < 4; i++)
                sums[i] += Number(f[i + 1]);
        });
        compare(sums, [ci, co, mi, mo]);

        // The seconds the marks show, each with its counts as the CSV has
        // them (the CSV compares second by second, the marks within the
        // tolerance).
        var csvDisagreements = csv.slice(1, csv.length - 3).filter(function (line) {
            var f = line.split(",");
            return f[1] !== f[3] || f[2] !== f[4];
        });
        compare(csvDisagreements.length, disagreeing);
        var csvRows = {};
        csv.slice(1, csv.length - 3).forEach(function (line) {
            var f = line.split(",");
            csvRows[f[0].replace(/"/g, "")] = f;
        });
        verify(text.indexOf("Disagreements: " + marks.length) >= 0, text);
        marks.forEach(function (seqNum) {
            var second = Timeline.truncTimestamp(Timeline.calcTimestampBySeqNum(StoreProvider.videoSeqNumTable, seqNum));
            var time = CounterMiddleware.formatDate(second);
            var f = csvRows[time];
            verify(f !== undefined, time);
            var at = text.indexOf(time);
            verify(at >= 0, time);
            var after = text.slice(at, at + 400);
            verify(after.indexOf("Camera: in " + f[1] + ", out " + f[2]) >= 0, after);
            verify(after.indexOf("Manual: in " + f[3] + ", out " + f[4]) >= 0, after);
        });

        // The recordings by name, size and digest.
        files.forEach(function (file) {
            verify(text.indexOf("SHA-256: " + PdfProbe.sha256sum(file)) >= 0, file);
            verify(text.indexOf(file.replace(/^.*\//, "")) >= 0, file);
        });

        // One picture per disagreement, each with the rule's line drawn in
        // the rule's colour along the door line.
        var images = PdfProbe.images(pdf, SampleFiles.folder + "/images");
        compare(images.length, disagreeing);
        var state = chain.store.getState();
        var rows = CounterMiddleware.comparisonRows(state, rule).rows;
        var seconds = csvDisagreements.map(function (line) {
            var time = line.split(",")[0].replace(/"/g, "");
            return rows.filter(function (row) {
                return CounterMiddleware.formatDate(row.timestamp) === time;
            })[0].timestamp;
        });
        for (var i = 0; i < images.length; i++) {
            var lines = ReportData.ruleLines(state.videoSeqNumTable, seconds[i], rule);
            verify(lines.length > 0);
            var share = PdfProbe.shareAlong(images[i], lines[0], "#20f4d4", 48, 2);
            verify(share > 0.8, images[i] + ": " + share);
            verify(PdfProbe.imageSize(images[i]).width >= 300);
        }

        verify(PdfProbe.renderPage(pdf, 1, 80, SampleFiles.folder + "/page-1.png"));
        // No audit, no audit section.
        verify(text.indexOf("Sampled audit") < 0, text);
        verify(text.indexOf("audit's clips only") < 0, text);
        Actions.dispatch({ type: "abortManualCounter" });
    }

    // Counts the audit's current clip second by second as the camera did,
    // one in more at its first counted second. Returns the clip's counts.
    function countClip(clip) {
        var camera = {};
        StoreProvider.timelineRecords.forEach(function (r) { camera[r.timestamp] = r; });
        var counts = { "in": 0, out: 0 };
        var extra = 1;
        for (var t = clip.startTimestamp; t <= clip.endTimestamp; t += 1000) {
            chain.cell.present(t);
            var r = camera[Timeline.truncTimestamp(StoreProvider.videoCurrentTimestamp)];
            var manualIn = (r ? r["in"] : 0) + (r && r["in"] + r.out > 0 ? extra : 0);
            if (r && r["in"] + r.out > 0)
                extra = 0;
            for (var i = 0; i < manualIn; i++)
                Actions.incManualCounter("in");
            for (var o = 0; r && o < r.out; o++)
                Actions.incManualCounter("out");
            counts["in"] += manualIn;
            counts.out += r ? r.out : 0;
        }
        return counts;
    }

    // The words of the report's lines that `pattern` matches.
    function pdfRows(text, pattern) {
        return text.split("\n").filter(function (line) { return pattern.test(line); })
                .map(function (line) { return line.trim().split(/\s+/); });
    }

    // The words of an audit CSV line as the report prints them: the times
    // unquoted; an empty field is left out, or with `dash` a dash (a figure
    // there is none of).
    function csvWords(line, dash) {
        return line.split(",").map(function (field) {
            return field === "" && dash ? "-" : field.replace(/"/g, "");
        }).join(" ").trim().split(/\s+/);
    }

    function csvEstimateWords(line) {
        return csvWords(line, true);
    }

    // The report's text with the "fi" and "fl" ligatures of its font spelt out.
    function plainText(pdf) {
        return PdfProbe.text(pdf).replace(/\ufb01/g, "fi").replace(/\ufb02/g, "fl");
    }

    function auditCsvLines(state) {
        return AuditCsv.convertToCsv({ rule: state.auditRule, seed: state.auditSeed,
                                       clipSeconds: state.auditClipSeconds,
                                       clipCount: state.auditDraw.clips.length,
                                       result: state.auditResult }).split("\n");
    }

    // The audit's own lines: its settings, the clips, the accuracy over them
    // and the whole-video estimate, each as the audit CSV has it.
    function checkAuditSection(text, state) {
        var start = text.indexOf("Sampled audit");
        verify(start >= 0, text);
        var end = text.indexOf("Rule " + rule, start);
        var section = text.slice(start, end >= 0 ? end : text.length);
        var csv = auditCsvLines(state);
        verify(section.indexOf("Rule: " + state.auditRule) >= 0, section);
        verify(section.indexOf("Seed: " + state.auditSeed + " (") >= 0, section);
        verify(section.indexOf("Clip length: 4 s; total time to count: 16 s") >= 0, section);
        verify(section.indexOf("Clips counted: " + csv[csv.length - 1].split(",")[1]) >= 0, section);

        var counted = state.auditResult.countedClips;
        compare(pdfRows(section, /^\s*\d+\s+\d{4}-/), csv.slice(1, counted + 1).map(function (line) {
            return csvWords(line);
        }));
        compare(pdfRows(section, /^\s*Total\s/), [csvWords(csv[counted + 1])]);
        var rate = csv[counted + 3].split(",")[6];
        verify(section.indexOf("Camera accuracy rate over the counted clips: " + rate) >= 0, section);
        compare(pdfRows(section, /^\s*(In|Out|In and Out)\s+[-\d]/),
                csv.slice(counted + 6, counted + 9).map(csvEstimateWords));
        return section;
    }

    // An audit in the report: part-way it says it is unfinished, done it
    // has every clip, also once its panel is closed; the figures are the
    // audit CSV's and the estimate's, and the rule's own figures cover the
    // clips, not the whole video.
    function test_auditInTheReport() {
        Actions.startAudit(rule, 16, 4, 2024);
        var state = chain.state();
        compare(state.auditError, "");
        compare(state.auditStatus, "Running");
        var clips = state.auditDraw.clips;
        compare(clips.length, 4);
        var entered = [];

        // Part-way: two clips counted, the third being counted.
        for (var i = 0; i < 2; i++) {
            entered.push(countClip(clips[i]));
            Actions.nextAuditClip();
        }
        chain.cell.present(clips[2].startTimestamp);
        Actions.incManualCounter("in");
        state = chain.state();
        var pdf = SampleFiles.folder + "/audit part-way.pdf";
        makeReport(pdf);
        var text = plainText(pdf);
        var section = checkAuditSection(text, state);
        verify(section.indexOf("Unfinished: 2 of 4 clips are not counted yet") >= 0, section);
        compare(pdfRows(section, /^\s*3\s+\d{4}-/), [], "the clip being counted is not in the table");
        var noInterval = ["in", "out", "all"].some(function (m) {
            return state.auditResult.ratio[m] && state.auditResult.ratio[m].low === null;
        });
        compare(section.indexOf("No 95 % interval yet") >= 0, noInterval, section);

        // Done.
        Actions.resetManualCounter();
        entered.push(countClip(clips[2]));
        Actions.nextAuditClip();
        entered.push(countClip(clips[3]));
        Actions.nextAuditClip();
        state = chain.state();
        compare(state.auditStatus, "Done");
        // The counts the chain took are those entered, and the result is
        // the estimate from them.
        compare(state.auditResult.clips.map(function (c) { return { "in": c.manualIn, out: c.manualOut }; }),
                entered);
        compare(state.auditResult, AuditSampling.estimate(state.auditDraw, entered));
        verify(state.auditResult.ratio.all.low !== null, "four clips in two strata give an interval");

        pdf = SampleFiles.folder + "/audit.pdf";
        makeReport(pdf);
        text = plainText(pdf);
        section = checkAuditSection(text, state);
        verify(section.indexOf("Unfinished") < 0, section);
        verify(section.indexOf("No 95 % interval yet") < 0, section);
        var estimate = state.auditResult;
        var all = [estimate.ratio.all.estimate, estimate.ratio.all.low, estimate.ratio.all.high]
                .map(function (v) { return v.toFixed(4); })
                .concat([estimate.totals.all.estimate, estimate.totals.all.low, estimate.totals.all.high]
                        .map(function (v) { return v.toFixed(1); }));
        compare(pdfRows(section, /^\s*In and Out\s/), [["In", "and", "Out"].concat(all)]);

        // The rule's figures cover the seconds of the clips.
        var ruleText = text.slice(text.indexOf("Rule " + rule));
        verify(ruleText.indexOf("audit's clips only") >= 0, ruleText);
        verify(ruleText.indexOf("(whole video: no)") >= 0, ruleText);
        verify(ruleText.indexOf("Camera totals: in " + estimate.cameraIn + ", out " + estimate.cameraOut) >= 0,
               ruleText);
        verify(ruleText.indexOf("Manual totals: in " + estimate.manualIn + ", out " + estimate.manualOut) >= 0,
               ruleText);

        // The audit's page as a picture.
        var page = text.slice(0, text.indexOf("Sampled audit")).split("\f").length;
        verify(PdfProbe.renderPage(pdf, page, 100, SampleFiles.folder + "/audit-page.png"));

        // Closing the panel of an audit done ends it in the state; the
        // report still has it.
        Actions.endAudit();
        compare(StoreProvider.auditStatus, "Null");
        pdf = SampleFiles.folder + "/audit closed.pdf";
        makeReport(pdf);
        checkAuditSection(plainText(pdf), state);

        // Another audit started and ended part-way: no audit section.
        Actions.startAudit(rule, 16, 4, 7);
        compare(StoreProvider.auditStatus, "Running");
        countClip(chain.state().auditDraw.clips[0]);
        Actions.nextAuditClip();
        Actions.endAudit();
        pdf = SampleFiles.folder + "/audit ended.pdf";
        makeReport(pdf);
        verify(plainText(pdf).indexOf("Sampled audit") < 0);

        // A validation given up takes the audit done with it.
        Actions.startAudit(rule, 16, 4, 2024);
        clips.forEach(function (clip) {
            countClip(clip);
            Actions.nextAuditClip();
        });
        compare(StoreProvider.auditStatus, "Done");
        Actions.endAudit();
        Actions.dispatch({ type: "abortManualCounter" });
        pdf = SampleFiles.folder + "/audit given up.pdf";
        makeReport(pdf);
        verify(plainText(pdf).indexOf("Sampled audit") < 0);
    }

    // A report that cannot be written is said so; nothing is left behind.
    // The seconds a given-up validation watched are not counted as watched
    // by the next one.
    function test_abortedValidationWatchedNothing() {
        validateWholeVideo();
        Actions.dispatch({ type: "abortManualCounter" });
        Actions.startManualCounter();
        Actions.jumpToVideoPlayTime(3, "Paused");
        chain.cell.present(StoreProvider.videoPlayTimestamp);
        Actions.incManualCounter("in");
        var pdf = SampleFiles.folder + "/after-abort.pdf";
        makeReport(pdf);
        // The span line wraps where it likes.
        var text = PdfProbe.text(pdf).replace(/\s+/g, " ");
        verify(text.indexOf("(whole video: no)") >= 0, text);
        verify(text.indexOf("(whole video: yes)") < 0, text);
    }

    function test_unwritableTargetIsReported() {
        Actions.startManualCounter();
        var opened = chain.errorDialog.openCount;
        var target = SampleFiles.folder + "/no such folder/report.pdf";
        DialogDriver.choose([target]);
        Actions.exportReport();
        tryCompare(StoreProvider, "reportProgress", -1, 60000);
        compare(chain.errorDialog.openCount, opened + 1);
        compare(chain.errorDialog.title, "Report Error");
        verify(chain.errorDialog.message.indexOf(target) >= 0, chain.errorDialog.message);
        verify(!SampleFiles.exists(target));
        Actions.dispatch({ type: "abortManualCounter" });
    }

    function countAt(seq, ops) {
        Actions.jumpToVideoPlayTime(seq, "Paused");
        chain.cell.present(StoreProvider.videoPlayTimestamp);
        Actions.incManualCounter(ops);
    }

    // Choosing another rule during a validation keeps the counts of the rule
    // left; coming back shows them again, and the report has both rules.
    function test_rulesKeepTheirCountsAndAllAreReported() {
        var other = StoreProvider.videoJsonRuleList[1];
        Actions.startManualCounter();
        countAt(2, "in");
        countAt(3, "in");
        Actions.selectRule(other);
        compare(StoreProvider.currentRule, other);
        compare(StoreProvider.manualCounterStatus, "Running");
        compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], [0, 0]);
        countAt(5, "out");
        Actions.selectRule(rule);
        compare([StoreProvider.manualCounterTotalIn, StoreProvider.manualCounterTotalOut], [2, 0]);

        // The saved session holds both rules' counts and the rule counted now.
        var key = ValidationSession.identify(files).key;
        tryVerify(function () {
            var saved = JSON.parse(ValidationSession.read(key) || "{}");
            return saved.currentRule === rule && saved.timelines[rule].totalIn === 2
                    && saved.timelines[other] !== undefined && saved.timelines[other].totalOut === 1;
        }, 5000, "the session file holds both rules");

        var pdf = SampleFiles.folder + "/two rules.pdf";
        makeReport(pdf);
        var text = plainText(pdf);
        var first = text.indexOf("Rule " + rule);
        var second = text.indexOf("Rule " + other);
        verify(first >= 0 && second > first, text);
        verify(text.slice(first, second).indexOf("Manual totals: in 2, out 0") >= 0, text);
        verify(text.slice(second).indexOf("Manual totals: in 0, out 1") >= 0, text);

        Actions.dispatch({ type: "abortManualCounter" });
        Actions.selectRule(rule);
    }
}
