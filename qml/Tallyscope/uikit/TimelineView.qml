import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0
import "charttime.js" as ChartTime
import "../reducers/timeline.js" as Timeline

// The timeline under the counters: the chart of the camera's in-counts over
// the whole play sequence, the play position as a needle with the played
// part shaded, the current time, and the labels of the chart's two grid
// lines. A click in the plot band seeks to that second. Clock labels along
// the band tell the time; lines mark where one recording ends and the next
// begins, and where the day changes. The camera's out-counts show as a
// second series behind a switch. While a validation runs, marks beneath the
// band show the seconds at which the manual counts differ from the camera's,
// each with a tool tip of the counts there.
Item {
    id: timelineView
    objectName: "timelineView"

    implicitWidth: 962
    implicitHeight: 92

    // The band in which the chart plots, fixed in the view.
    readonly property real plotAreaY: 19
    readonly property real plotAreaHeight: 56
    // Across, the plot area is the chart's own.
    readonly property real plotAreaX: chart.x + chart.plotArea.x
    readonly property real plotAreaWidth: chart.plotArea.width
    readonly property real plotAreaRight: plotAreaX + plotAreaWidth

    readonly property int seqCount: StoreProvider.videoTimelineSeqCount
    // Never past the right end, and 0 where there is no second to move to.
    readonly property real progress: seqCount > 1
                                     ? Math.max(0, Math.min(1, StoreProvider.videoCurrentSeqNum / (seqCount - 1)))
                                     : 0
    readonly property real needleX: plotAreaX + plotAreaWidth * progress

    // One mark per disagreeing second, at most one per two pixels.
    readonly property var disagreementMarks: marksOf(StoreProvider.manualCounterDisagreements,
                                                     seqCount, plotAreaWidth)

    readonly property var seqNumTable: StoreProvider.videoSeqNumTable
    readonly property var timeLabels: ChartTime.timeLabels(seqNumTable, seqCount, plotAreaWidth, 70,
                                                                 StoreProvider.videoClockZones)
    readonly property var boundaries: ChartTime.boundaries(seqNumTable, seqCount, plotAreaWidth,
                                                                 StoreProvider.videoClockZones)

    readonly property alias chart: chart
    readonly property alias clickArea: clickArea
    readonly property alias needle: needle
    readonly property alias marks: marksCanvas

    // The sequence number under x in the band: whole seconds, the right end
    // included in the last one.
    function seqNumAt(x, width) {
        var seqNum = Math.floor(x / width * seqCount);
        return Math.max(0, Math.min(seqCount - 1, seqNum));
    }

    function xOfSeqNum(seqNum, count, width) {
        return count > 1 ? width * seqNum / (count - 1) : 0;
    }

    function marksOf(seqNums, count, width) {
        var result = [];
        var lastColumn = -Infinity;
        for (var i = 0; i < seqNums.length; i++) {
            var x = xOfSeqNum(seqNums[i], count, width);
            if (x - lastColumn < 2)
                continue;
            result.push({ seqNum: seqNums[i], x: x });
            lastColumn = x;
        }
        return result;
    }

    // What a mark's tool tip says: the second's clock time and the counts
    // of each direction that either side counted there.
    function markText(seqNum) {
        var camera = { "in": 0, out: 0 };
        var records = StoreProvider.timelineRecords;
        var low = 0;
        var high = records.length;
        while (low < high) {
            var mid = (low + high) >> 1;
            if (records[mid].seqNum < seqNum)
                low = mid + 1;
            else
                high = mid;
        }
        if (low < records.length && records[low].seqNum === seqNum)
            camera = records[low];
        var manual = { "in": 0, out: 0 };
        var timelines = StoreProvider.manualCounterTimelines;
        var timeline = timelines ? timelines[StoreProvider.currentRule] : undefined;
        var second = Timeline.calcTimestampBySeqNum(seqNumTable, seqNum);
        if (timeline && second >= 0) {
            var index = Timeline.binarySearch(timeline.records, second,
                                              function (record) { return record.timestamp; });
            if (index >= 0)
                manual = timeline.records[index];
        }
        var parts = [];
        ["in", "out"].forEach(function (key) {
            if (camera[key] > 0 || manual[key] > 0)
                parts.push(qsTr("camera %1 %3, you %2 %3").arg(camera[key]).arg(manual[key]).arg(key));
        });
        if (parts.length === 0)
            parts.push(qsTr("camera 0 in, you 0 in"));
        return ChartTime.clockOfSeqNum(seqNumTable, seqNum, StoreProvider.videoClockZones) + " " + parts.join("; ");
    }

    // The mark nearest to x (plot coordinates) within reach of its two
    // pixels, or null.
    function markNear(x) {
        var marks = disagreementMarks;
        var low = 0;
        var high = marks.length;
        while (low < high) {
            var mid = (low + high) >> 1;
            if (marks[mid].x + 1 < x)
                low = mid + 1;
            else
                high = mid;
        }
        var best = null;
        for (var i = Math.max(0, low - 1); i <= Math.min(marks.length - 1, low); i++) {
            var distance = Math.abs(marks[i].x + 1 - x);
            if (distance <= marksCanvas.reach && (!best || distance < Math.abs(best.x + 1 - x)))
                best = marks[i];
        }
        return best;
    }

    // Behind the chart: a faint line at each clock label, a dashed line
    // where a recording begins after another, a solid one where the day
    // changes.
    Canvas {
        id: timeGrid
        objectName: "timeGrid"
        // On whole pixels, so that the one-pixel lines stay sharp.
        x: Math.floor(timelineView.plotAreaX)
        y: timelineView.plotAreaY
        width: Math.max(1, Math.ceil(timelineView.plotAreaWidth) + 2)
        height: timelineView.plotAreaHeight
        readonly property real offset: timelineView.plotAreaX - x

        onPaint: {
            var context = getContext("2d");
            context.clearRect(0, 0, width, height);
            var labels = timelineView.timeLabels;
            context.fillStyle = "#FFE1E4E8";
            for (var i = 0; i < labels.length; i++)
                context.fillRect(Math.floor(labels[i].x + offset), 0, 1, height);
            var lines = timelineView.boundaries;
            for (var j = 0; j < lines.length; j++) {
                var x = Math.floor(lines[j].x + offset);
                if (lines[j].dayChange) {
                    context.fillStyle = "#FF3C5676";
                    context.fillRect(x, 0, 1, height);
                } else {
                    context.fillStyle = "#FF8E9BAB";
                    for (var y = 0; y < height; y += 6)
                        context.fillRect(x, y, 1, 3);
                }
            }
        }
    }

    onTimeLabelsChanged: timeGrid.requestPaint()
    onPlotAreaXChanged: timeGrid.requestPaint()
    onBoundariesChanged: timeGrid.requestPaint()

    // The clock labels, at the top of the band right of their lines.
    Repeater {
        model: timelineView.timeLabels
        NormalText {
            objectName: "timeLabel"
            x: timelineView.plotAreaX + modelData.x + 3
            y: timelineView.plotAreaY + 1
            font.pixelSize: 10
            color: "#FF9AA1AB"
            text: modelData.text
        }
    }

    // The new day at each day change, under the clock labels.
    Repeater {
        model: timelineView.boundaries.filter(function (b) { return b.dayChange; })
        NormalText {
            objectName: "dayLabel"
            x: timelineView.plotAreaX + modelData.x + 3
            y: timelineView.plotAreaY + 13
            font.pixelSize: 10
            color: "#FF3C5676"
            text: modelData.text
        }
    }

    TimelineChart {
        id: chart

        // The space the chart keeps above and below its plot area (its
        // margins plus its own layout); measured, so that the plot area lands
        // exactly on the band. Filling only the view's 92 pixels would leave
        // the plot a few pixels high.
        property real insetTop: margins.top + 20
        property real insetBottom: margins.bottom + 20

        x: 0
        width: timelineView.width
        y: Math.round(timelineView.plotAreaY - insetTop)
        height: insetTop + timelineView.plotAreaHeight + insetBottom
        // Clicks belong to the view's own areas.
        enabled: false

        // Later, not inside the layout pass that moved the plot area: the
        // new insets change the height, which lays the chart out again.
        function measureInsets() {
            if (plotArea.height > 0) {
                insetTop = plotArea.y;
                insetBottom = height - plotArea.y - plotArea.height;
            }
        }
        onPlotAreaChanged: Qt.callLater(measureInsets)
    }

    NormalText {
        id: currentTimeText
        objectName: "currentTimeText"
        x: 0
        y: 0
        color: "#FF9F9DA1"
        text: StoreProvider.videoCurrentLocaleText
    }

    // Above the chart's right end: the switch of the camera's out-counts
    // and, while counting, how far apart counts may lie that the marks
    // match.
    Row {
        // Clear of the axis label, which widens to "(In/Out)".
        x: timelineView.plotAreaRight - width - 8
        y: 0
        height: 16
        spacing: 16

        Row {
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                width: 12
                height: 2
                anchors.verticalCenter: parent.verticalCenter
                color: "#FFE5A03B"
                opacity: StoreProvider.preferenceChartOutVisible ? 1 : 0.4
            }

            NormalText {
                anchors.verticalCenter: parent.verticalCenter
                color: "#FF9F9DA1"
                text: qsTr("Camera out")
            }

            SwitchButton {
                objectName: "chartOutSwitch"
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 14
                checked: StoreProvider.preferenceChartOutVisible
                onToggled: {
                    Actions.setVideoPreference("preferenceChartOutVisible", checked);
                    checked = Qt.binding(function () { return StoreProvider.preferenceChartOutVisible; });
                }
            }
        }

        MatchToleranceControl {
            anchors.verticalCenter: parent.verticalCenter
            visible: StoreProvider.manualCounterStatus === "Running"
        }
    }

    MouseArea {
        id: clickArea
        x: timelineView.plotAreaX
        y: timelineView.plotAreaY
        width: timelineView.plotAreaWidth
        height: timelineView.plotAreaHeight
        enabled: timelineView.seqCount > 0
        cursorShape: Qt.PointingHandCursor
        onClicked: Actions.jumpToVideoPlayTime(timelineView.seqNumAt(mouse.x, width))
    }

    Rectangle {
        id: playedShade
        objectName: "playedShade"
        x: timelineView.plotAreaX
        y: timelineView.plotAreaY
        width: Math.max(0, timelineView.needleX - timelineView.plotAreaX)
        height: timelineView.plotAreaHeight
        color: "black"
        opacity: 0.1
    }

    NormalText {
        id: inLabel
        objectName: "inLabel"
        x: timelineView.plotAreaRight + 10
        y: timelineView.plotAreaY - 16 - height / 2
        width: 25
        height: 14
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#FF9F9DA1"
        text: chart.outVisible ? "(In/Out)" : "(In)"
    }

    NormalText {
        id: maxCountLabel
        objectName: "maxCountLabel"
        x: timelineView.plotAreaRight + 10
        y: timelineView.plotAreaY - height / 2
        width: 25
        height: 14
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#FF444850"
        text: chart.maxCount
    }

    NormalText {
        id: zeroLabel
        objectName: "zeroLabel"
        x: timelineView.plotAreaRight + 10
        y: timelineView.plotAreaY + timelineView.plotAreaHeight - height / 2
        width: 25
        height: 14
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#FF444850"
        text: "0"
    }

    // The marks, painted in one go; a click near one seeks to its second.
    Canvas {
        id: marksCanvas
        objectName: "disagreementMarks"

        // Pixels either side of a mark that still take its click.
        readonly property real reach: 4

        x: timelineView.plotAreaX - reach
        y: timelineView.plotAreaY + timelineView.plotAreaHeight + 3
        width: timelineView.plotAreaWidth + 2 * reach + 2
        height: 8
        visible: timelineView.disagreementMarks.length > 0
        // Over the needle's handle, so that the mark of the current second
        // shows too.
        z: 1

        onPaint: {
            var context = getContext("2d");
            context.clearRect(0, 0, width, height);
            context.fillStyle = "#E5603B";
            var marks = timelineView.disagreementMarks;
            for (var i = 0; i < marks.length; i++)
                context.fillRect(reach + marks[i].x, 0, 2, 6);
        }

        MouseArea {
            id: marksArea
            anchors.fill: parent
            hoverEnabled: true
            // The mark under the pointer, for the cursor and the tool tip.
            readonly property var hovered: containsMouse ? timelineView.markNear(mouseX - marksCanvas.reach)
                                                         : null
            cursorShape: hovered ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: {
                var mark = timelineView.markNear(mouse.x - marksCanvas.reach);
                if (mark)
                    Actions.jumpToVideoPlayTime(mark.seqNum);
            }

            CustomizeToolTip {
                objectName: "markToolTip"
                x: marksArea.hovered ? marksCanvas.reach + marksArea.hovered.x - width / 2 : 0
                y: -height - 6
                delay: 300
                hovered: marksArea.hovered !== null
                text: marksArea.hovered ? timelineView.markText(marksArea.hovered.seqNum) : ""
            }
        }
    }

    onDisagreementMarksChanged: marksCanvas.requestPaint()

    VideoPlayerNeedle {
        id: needle
        x: timelineView.needleX
        y: timelineView.plotAreaY
        height: 76
        lineHeight: timelineView.plotAreaHeight
    }
}
