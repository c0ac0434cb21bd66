import QtQuick 2.9
import QtQuick.Controls 2.2
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "videotime.js" as VideoTime
import "../reducers/auditformat.js" as AuditFormat

// The sampled audit: its settings, the clip being counted and the result.
// Not modal: while a clip is counted the video, the hotkeys and the counts
// stay in reach, so the opener places it beside them, and it is only as
// tall as what it shows. It stays open as long as an audit runs or has a
// result.
Popup {
    id: panel
    width: 380
    padding: 14
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose

    readonly property string status: StoreProvider.auditStatus
    readonly property var draw: StoreProvider.auditDraw
    readonly property var result: StoreProvider.auditResult
    readonly property var zones: StoreProvider.videoClockZones
    readonly property real innerWidth: width - leftPadding - rightPadding
    // The counted clips one by one, shown on demand below the summary.
    property bool showClips: false
    // The panel reaches down to the bottom of its area at most; what does
    // not fit there scrolls, the buttons stay in sight.
    // The height the opener leaves the panel.
    property real heightAllowed: 10000
    readonly property real maxBodyHeight: heightAllowed - topPadding - bottomPadding
                                          - header.height - buttons.height - 2 * 8
    // The table of the counted clips as cells, row by row.
    readonly property var clipCells: {
        var cells = [];
        if (!result)
            return cells;
        AuditFormat.clipRows(result, clockOf).forEach(function (row) {
            cells.push(String(row.number), row.start, row.cameraIn + " / " + row.cameraOut,
                       row.manualIn + " / " + row.manualOut);
        });
        return cells;
    }

    function clockOf(timestamp) { return VideoTime.clockText(timestamp, zones).slice(0, 8); }
    // Minutes as typed; what is no number goes on as NaN and the draw says so.
    function secondsOf(text) {
        var trimmed = text.trim();
        return trimmed === "" ? NaN : Math.round(Number(trimmed) * 60);
    }
    // Empty asks for a new seed; digits are the seed; anything else goes on
    // as NaN and the draw says what a seed must be.
    function seedOf(text) {
        var trimmed = text.trim();
        if (trimmed === "")
            return undefined;
        return /^[0-9]+$/.test(trimmed) ? Number(trimmed) : NaN;
    }
    // The figures as the audit CSV and the report write them, so that the
    // three read the same.
    function ratioText(ratio) {
        if (!ratio)
            return qsTr("no camera counts in the clips");
        var text = AuditFormat.ratioFigure(ratio.estimate);
        if (ratio.low !== null && ratio.low !== undefined)
            text += qsTr(" (95\u00A0%: %1 to %2)").arg(AuditFormat.ratioFigure(ratio.low))
                    .arg(AuditFormat.ratioFigure(ratio.high));
        return text;
    }
    function totalText(total) {
        if (!total)
            return "-";
        var text = AuditFormat.totalFigure(total.estimate);
        if (total.low !== null && total.low !== undefined)
            text += qsTr(" (%1 to %2)").arg(AuditFormat.totalFigure(total.low))
                    .arg(AuditFormat.totalFigure(total.high));
        return text;
    }

    // A settings field keeps the keys it is given: once the audit runs the
    // fields hide and give them back to the counting and playback hotkeys.
    onStatusChanged: {
        totalField.focus = false;
        clipField.focus = false;
        seedField.focus = false;
    }
    // The rule to audit starts as the current one.
    onAboutToShow: ruleBox.showCurrentRule()

    background: Rectangle {
        color: "white"
        border.width: 1
        border.color: "#FFCDCFD1"
        radius: 2
    }

    contentItem: Column {
        spacing: 8

        Item {
            id: header
            width: panel.innerWidth
            height: title.height

            MediumText {
                id: title
                text: qsTr("Sampled audit")
                color: "#FF3C5676"
            }
            NormalText {
                objectName: "auditClipsToggle"
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                visible: panel.status !== "Null" && panel.result !== null
                color: "#FF307FC6"
                font.underline: toggleArea.containsMouse
                text: panel.showClips ? qsTr("Hide clips") : qsTr("Clips")

                MouseArea {
                    id: toggleArea
                    anchors.fill: parent
                    anchors.margins: -4
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        panel.showClips = !panel.showClips;
                        // The table comes in below the summary: into sight.
                        scroller.followEnd = panel.showClips;
                        scroller.showEnd();
                    }
                }
            }
        }

        Item {
            width: panel.innerWidth
            height: scroller.height

            // In the panel's right margin, clear of the text.
            ScrollBar {
                id: scrollBar
                x: parent.width + 2
                width: 9
                height: parent.height
                policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Flickable {
                id: scroller
                width: parent.width
                height: Math.min(body.implicitHeight, Math.max(60, panel.maxBodyHeight))
                contentWidth: width
                contentHeight: body.implicitHeight
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: scrollBar

                // Keeps the end in sight while what was asked for comes in,
                // until the user scrolls.
                property bool followEnd: false
                function showEnd() { contentY = Math.max(0, contentHeight - height); }
                onContentHeightChanged: if (followEnd) showEnd()
                onHeightChanged: if (followEnd) showEnd()
                onMovementStarted: followEnd = false

                Column {
                    id: body
                    width: scroller.width
                    spacing: 8

                    // ---- Settings ---------------------------------------------------------------
                    Row {
                        visible: panel.status === "Null"
                        spacing: 10

                        NormalText {
                            id: ruleLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Rule")
                        }
                        RulesComboBox {
                            id: ruleBox
                            objectName: "auditRuleBox"
                            selectsRule: false
                            width: Math.min(260, panel.innerWidth - ruleLabel.width - parent.spacing)
                            height: 26
                        }
                    }

                    Grid {
                        id: settings
                        visible: panel.status === "Null"
                        columns: 2
                        columnSpacing: 10
                        rowSpacing: 6
                        verticalItemAlignment: Grid.AlignVCenter

                        NormalText { text: qsTr("Total time (min)") }
                        AuditNumberField {
                            id: totalField
                            objectName: "auditTotalField"
                            text: String(StoreProvider.auditTotalSeconds / 60)
                        }
                        NormalText { id: clipLabel; text: qsTr("Clip length (min)") }
                        AuditNumberField {
                            id: clipField
                            objectName: "auditClipField"
                            text: String(StoreProvider.auditClipSeconds / 60)
                        }
                        NormalText { text: qsTr("Seed") }
                        AuditNumberField {
                            id: seedField
                            objectName: "auditSeedField"
                            width: Math.min(160, panel.innerWidth - clipLabel.width - settings.columnSpacing)

                            NormalText {
                                anchors.fill: parent
                                leftPadding: seedField.leftPadding
                                verticalAlignment: Text.AlignVCenter
                                visible: seedField.text === "" && !seedField.activeFocus
                                color: "#FF9F9DA1"
                                elide: Text.ElideRight
                                text: qsTr("empty: a new one")
                            }
                        }
                    }

                    NormalText {
                        objectName: "auditErrorText"
                        visible: text !== ""
                        width: panel.innerWidth
                        wrapMode: Text.Wrap
                        color: "#FFE5603B"
                        text: StoreProvider.auditError
                    }

                    NormalText {
                        objectName: "auditSeedText"
                        visible: panel.status !== "Null"
                        width: panel.innerWidth
                        wrapMode: Text.Wrap
                        text: qsTr("Seed: %1 (rule %2)").arg(String(StoreProvider.auditSeed))
                              .arg(StoreProvider.auditRule)
                    }

                    // ---- The clip being counted -------------------------------------------------
                    NormalText {
                        objectName: "auditClipText"
                        visible: panel.status === "Running"
                        width: panel.innerWidth
                        wrapMode: Text.Wrap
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
                                    .arg(panel.clockOf(clip.endTimestamp));
                        }
                    }
                    // What the clip holds so far, also counts made before this audit
                    // (an earlier audit of the same seconds): nothing is counted twice
                    // by mistake.
                    NormalText {
                        objectName: "auditCurrentCountsText"
                        visible: panel.status === "Running" && StoreProvider.auditCurrentCounts !== null
                        width: panel.innerWidth
                        wrapMode: Text.Wrap
                        text: StoreProvider.auditCurrentCounts
                              ? qsTr("Counted in this clip: %1 in, %2 out").arg(StoreProvider.auditCurrentCounts["in"])
                                .arg(StoreProvider.auditCurrentCounts.out) : ""
                    }
                    NormalText {
                        visible: panel.status === "Running"
                        width: panel.innerWidth
                        wrapMode: Text.Wrap
                        color: "#FF6A7A8C"
                        text: qsTr("Count the clip with the hotkeys; playing stops at its end.")
                    }

                    // ---- The result -------------------------------------------------------------
                    Column {
                        objectName: "auditResult"
                        visible: panel.status === "Done" && panel.result !== null
                        spacing: 4
                        width: panel.innerWidth

                        NormalText {
                            objectName: "auditAccuracyText"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: panel.result ? qsTr("Accuracy over %1 clips: %2").arg(panel.result.countedClips)
                                                 .arg(AuditFormat.accuracyFigure(panel.result.accuracy)) : ""
                        }
                        NormalText {
                            objectName: "auditRatioText"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: panel.result ? qsTr("Whole video, true/camera: %1")
                                                 .arg(panel.ratioText(panel.result.ratio.all)) : ""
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

                    // ---- The counted clips, in and out ------------------------------------------
                    Column {
                        visible: panel.showClips && panel.result !== null
                        spacing: 4

                        NormalText {
                            color: "#FF6A7A8C"
                            text: qsTr("Counted clips, in / out:")
                        }
                        Grid {
                            objectName: "auditClipTable"
                            columns: 4
                            columnSpacing: 12
                            rowSpacing: 2

                            NormalText { text: qsTr("Clip"); color: "#FF6A7A8C" }
                            NormalText { text: qsTr("Start"); color: "#FF6A7A8C" }
                            NormalText { text: qsTr("Camera"); color: "#FF6A7A8C" }
                            NormalText { text: qsTr("You"); color: "#FF6A7A8C" }
                            Repeater {
                                model: panel.clipCells
                                NormalText {
                                    objectName: "auditClipCell"
                                    text: modelData
                                }
                            }
                        }
                    }
                }
            }
        }

        // Right to left: the main answer rightmost; what does not fit in a
        // narrow panel wraps to a second line.
        Flow {
            id: buttons
            width: panel.innerWidth
            layoutDirection: Qt.RightToLeft
            spacing: 8

            BlockButton {
                objectName: "auditStartButton"
                width: 110
                visible: panel.status === "Null"
                text: qsTr("Start audit")
                onClicked: Actions.startAudit(ruleBox.currentText, panel.secondsOf(totalField.text),
                                              panel.secondsOf(clipField.text), panel.seedOf(seedField.text))
            }
            BlockButton {
                objectName: "auditNextButton"
                width: 110
                visible: panel.status === "Running"
                text: qsTr("Next clip")
                onClicked: Actions.nextAuditClip()
            }
            // Back to the settings for another draw.
            BlockButton {
                objectName: "auditNewButton"
                width: 110
                visible: panel.status === "Done"
                text: qsTr("New audit")
                onClicked: Actions.endAudit()
            }
            RectButton {
                objectName: "auditEndButton"
                width: 90
                visible: panel.status === "Running"
                text: qsTr("End audit")
                onClicked: Actions.endAudit()
            }
            RectButton {
                objectName: "auditCloseButton"
                width: 90
                visible: panel.status !== "Running"
                text: qsTr("Close")
                // Only out of sight: a result stays until a new audit.
                onClicked: panel.close()
            }
            // Once a clip is counted its figures can be written out.
            RectButton {
                objectName: "auditExportButton"
                width: 110
                visible: panel.status !== "Null" && panel.result !== null
                text: qsTr("Export audit")
                onClicked: Actions.exportAuditCsv()
            }
        }
    }
}
