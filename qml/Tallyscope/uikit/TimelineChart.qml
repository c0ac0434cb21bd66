import QtQuick 2.9
import QtCharts 2.2
import Tallyscope.store 1.0
import Tallyscope.system 1.0
import Tallyscope.fonts 1.0

// The camera's per-second in-counts of the current rule against the play
// sequence number, and its out-counts beside them when the user shows them. Only the right axis line and its two grid lines show; the
// timeline view draws the labels beside them. The series changes only in
// refresh(), which the video middleware calls after an import and a rule
// selection.
ChartView {
    id: chart

    // The largest in-count and out-count of the last refresh with records.
    property int maxIn: 0
    property int maxOut: 0
    readonly property bool outVisible: StoreProvider.preferenceChartOutVisible
    // The top of the scale: the largest count shown.
    readonly property int maxCount: outVisible ? Math.max(maxIn, maxOut) : maxIn

    // The series and its axes, for the view and for tests.
    readonly property alias series: lineSeries
    readonly property alias outSeries: outLineSeries
    readonly property alias axisX: sequenceAxis
    readonly property alias axisY: countAxis

    antialiasing: true
    legend.visible: false
    backgroundColor: "transparent"
    backgroundRoundness: 0
    plotAreaColor: "transparent"
    margins.top: 30
    margins.bottom: 20
    margins.left: 0
    margins.right: 0

    ValueAxis {
        id: sequenceAxis
        visible: false
        min: 0
        max: 1
    }

    ValueAxis {
        id: countAxis
        min: 0
        // 5 until the first refresh with records.
        max: chart.refreshed ? chart.maxCount + 0.1 : 5
        tickCount: 2
        minorTickCount: 0
        labelFormat: "%d"
        labelsVisible: false
        labelsFont.family: Roboto.fontFamily
        labelsFont.pixelSize: 13
        labelsColor: "#444850"
        titleText: "(in)"
        titleVisible: false
        color: "#FFC3C7CD"
        gridLineColor: "#FFD7DADF"
        minorGridVisible: false
        shadesVisible: false
    }

    LineSeries {
        id: lineSeries
        axisX: sequenceAxis
        axisYRight: countAxis
        color: "#FF307FC6"
        width: 1.5
        useOpenGL: false
    }

    LineSeries {
        id: outLineSeries
        axisX: sequenceAxis
        axisYRight: countAxis
        color: "#FFE5A03B"
        width: 1.5
        useOpenGL: false
        visible: chart.outVisible
    }

    property bool refreshed: false

    // Flat x, y pairs of one direction's counts: consecutive records joined
    // straight, the two ends pulled down to zero. Returns the largest count.
    function fill(series, records, key, axisMax) {
        var xy = [];
        var largest = 0;
        var lastX = -1;
        for (var i = 0; i < records.length; i++) {
            var x = records[i].seqNum;
            var y = records[i][key];
            if (i === 0) {
                if (x > 0)
                    xy.push(0, 0);
                if (y > 0 && x - 1 >= 0)
                    xy.push(x - 1, 0);
            }
            xy.push(x, y);
            if (y > largest)
                largest = y;
            lastX = x;
        }
        if (lastX !== axisMax)
            xy.push(axisMax, 0);
        SeriesFiller.replace(series, xy);
        return largest;
    }

    // Rebuilds the series from the current rule's records: consecutive
    // records are joined straight, and only the two ends are pulled down to
    // zero. Without records the series is emptied and the axes keep their
    // range.
    function refresh() {
        var records = StoreProvider.timelineRecords;
        if (!records || records.length === 0) {
            lineSeries.clear();
            outLineSeries.clear();
            return;
        }

        var axisMax = StoreProvider.videoTimelineSeqCount - 1;
        sequenceAxis.min = 0;
        sequenceAxis.max = axisMax;

        // Each series gets its points in one call; the out-counts only
        // while they are shown, so that a refresh costs no more without them.
        maxIn = fill(lineSeries, records, "in", axisMax);
        outFilled = false;
        if (outVisible)
            fillOut();
        else
            outLineSeries.clear();
        refreshed = true;
    }

    property bool outFilled: false

    function fillOut() {
        var records = StoreProvider.timelineRecords;
        if (records && records.length > 0)
            maxOut = fill(outLineSeries, records, "out", StoreProvider.videoTimelineSeqCount - 1);
        outFilled = true;
    }

    onOutVisibleChanged: {
        if (outVisible && refreshed && !outFilled)
            fillOut();
    }

    Component.onCompleted: ObjectStore.timelineChart = chart
}
