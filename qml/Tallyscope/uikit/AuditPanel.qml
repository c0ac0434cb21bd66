import QtQuick 2.9
import QtQuick.Controls 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "videotime.js" as VideoTime

// The sampled audit: its settings, the clip being counted and the result.
// Not modal: while a clip is counted the video, the hotkeys and the counts
// stay in reach. It stays open as long as an audit runs or has a result.
Popup {
    id: panel
    width: 380
    height: 250
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose

    readonly property string status: StoreProvider.auditStatus
    readonly property var draw: StoreProvider.auditDraw
    readonly property var result: StoreProvider.auditResult
    readonly property var zones: StoreProvider.videoClockZones

    function clockOf(timestamp) { return VideoTime.clockText(timestamp, zones).slice(0, 8); }
    // Minutes as typed; what is no number goes on as NaN and the draw says so.
    function secondsOf(text) {
        var trimmed = text.trim();
        return trimmed === "" ? NaN : Math.round(Number(trimmed) * 60);
    }
    function percent(value) { return (value * 100).toFixed(2) + " %"; }
    function ratioText(ratio) {
        if (!ratio)
            return qsTr("no camera counts in the clips");
        var text = ratio.estimate.toFixed(3);
        if (ratio.low !== null && ratio.low !== undefined)
            text += qsTr(" (95 %: %1 to %2)").arg(ratio.low.toFixed(3)).arg(ratio.high.toFixed(3));
        return text;
    }
    function totalText(total) {
        if (!total)
            return "-";
        var text = Math.round(total.estimate).toString();
        if (total.low !== null && total.low !== undefined)
            text += qsTr(" (%1 to %2)").arg(Math.round(total.low)).arg(Math.round(total.high));
        return text;
    }

    // A settings field keeps the keys it is given: once the audit runs the
    // fields hide and give them back to the counting and playback hotkeys.
    onStatusChanged: {
        totalField.focus = false;
        clipField.focus = false;
    }

    background: Rectangle {
        color: "white"
        border.width: 1
        border.color: "#FFCDCFD1"
        radius: 2
    }

    contentItem: Item {
        Column {
            x: 20
            y: 14
            width: panel.width - 40
            spacing: 8

            MediumText {
                text: qsTr("Sampled audit")
                color: "#FF3C5676"
            }

            // ---- Settings -------------------------------------------------------
            Grid {
                visible: panel.status !== "Running"
                columns: 2
                columnSpacing: 10
                rowSpacing: 6
                verticalItemAlignment: Grid.AlignVCenter

                NormalText { text: qsTr("Total time (min)") }
                AuditMinutesField {
                    id: totalField
                    objectName: "auditTotalField"
                    text: String(StoreProvider.auditTotalSeconds / 60)
                }
                NormalText { text: qsTr("Clip length (min)") }
                AuditMinutesField {
                    id: clipField
                    objectName: "auditClipField"
                    text: String(StoreProvider.auditClipSeconds / 60)
                }
            }

            NormalText {
                objectName: "auditErrorText"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.Wrap
                color: "#FFE5603B"
                text: StoreProvider.auditError
            }

            NormalText {
                objectName: "auditSeedText"
                visible: panel.status !== "Null"
                text: qsTr("Seed: %1 (rule %2)").arg(String(StoreProvider.auditSeed)).arg(StoreProvider.auditRule)
            }

            // ---- The clip being counted -----------------------------------------
            NormalText {
                objectName: "auditClipText"
                visible: panel.status === "Running"
                font.pixelSize: 15
                color: "#FF307FC6"
                text: {
                    if (panel.status !== "Running" || !panel.draw)
                        return "";
                    var clip = panel.draw.clips[StoreProvider.auditClipIndex];
                    if (!clip)
                        return "";
                    return qsTr("Clip %1 of %2, %3-%4").arg(StoreProvider.auditClipIndex + 1)
                            .arg(panel.draw.clips.length).arg(panel.clockOf(clip.startTimestamp))
                            .arg(panel.clockOf(clip.endTimestamp + 1000));
                }
            }
            NormalText {
                visible: panel.status === "Running"
                width: parent.width
                wrapMode: Text.Wrap
                color: "#FF6A7A8C"
                text: qsTr("Count the clip with the hotkeys; playing stops at its end.")
            }

            // ---- The result -----------------------------------------------------
            Column {
                objectName: "auditResult"
                visible: panel.status === "Done" && panel.result !== null
                spacing: 4
                width: parent.width

                NormalText {
                    objectName: "auditAccuracyText"
                    text: panel.result ? qsTr("Accuracy over %1 clips: %2").arg(panel.result.countedClips)
                                         .arg(panel.percent(panel.result.accuracy)) : ""
                }
                NormalText {
                    objectName: "auditRatioText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: panel.result ? qsTr("Whole video, true/camera: %1").arg(panel.ratioText(panel.result.ratio.all)) : ""
                }
                NormalText {
                    objectName: "auditTotalsText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: panel.result ? qsTr("Estimated true totals: in %1, out %2")
                                         .arg(panel.totalText(panel.result.totals["in"]))
                                         .arg(panel.totalText(panel.result.totals.out)) : ""
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 14
            spacing: 10

            RectButton {
                objectName: "auditCloseButton"
                width: 90
                visible: panel.status !== "Running"
                text: qsTr("Close")
                onClicked: { Actions.endAudit(); panel.close(); }
            }
            RectButton {
                objectName: "auditEndButton"
                width: 90
                visible: panel.status === "Running"
                text: qsTr("End audit")
                onClicked: Actions.endAudit()
            }
            BlockButton {
                objectName: "auditStartButton"
                width: 110
                visible: panel.status !== "Running"
                text: panel.status === "Done" ? qsTr("New audit") : qsTr("Start audit")
                onClicked: Actions.startAudit(undefined, panel.secondsOf(totalField.text),
                                              panel.secondsOf(clipField.text), undefined)
            }
            BlockButton {
                objectName: "auditNextButton"
                width: 110
                visible: panel.status === "Running"
                text: qsTr("Next clip")
                onClicked: Actions.nextAuditClip()
            }
        }
    }
}
