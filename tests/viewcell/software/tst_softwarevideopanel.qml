import QtQuick 2.9
import QtTest 1.2
import Tallyscope.system 1.0

// The video panel under the software renderer (this test runs with it): the
// software output holds the cell, alone, and the overlay follows its picture.
TestCase {
    id: test
    name: "SoftwareVideoPanel"
    when: windowShown
    width: 400
    height: 300

    Component {
        id: panelComponent
        MainVideoOutput { width: 400; height: 300 }
    }

    Component {
        id: cellComponent
        QtObject {
            property var videoSurface: null
            property bool isStereoCamera: true
            property size resolution: Qt.size(640, 480)
            property var stereoCameraInfo: ({})
            property var rules: ({})
            property var jsonRules: ({})
            property var metadata: ({})
            property var metj: ({})
            property var motionDetectionAlerts: []
        }
    }

    function outputsOf(panel, cell) {
        var found = [];
        for (var i = 0; i < panel.children.length; ++i) {
            if (panel.children[i].source === cell)
                found.push(panel.children[i]);
        }
        return found;
    }

    function test_softwareOutputHoldsTheCell() {
        var cell = createTemporaryObject(cellComponent, test);
        var panel = createTemporaryObject(panelComponent, test, { viewcell: cell });
        verify(panel.softwareScene);
        var outputs = outputsOf(panel, cell);
        compare(outputs.length, 1, "one output holds the cell");
        compare(outputs[0], panel.videoOutput);
        verify(cell.videoSurface !== null, "the cell draws into the output");
        // No shader runs in software: the stereo effect would hide the picture.
        verify(!panel.stereoEffect.active);
        compare(panel.stereoEffect.item, null);
        // Before any frame the picture fills the panel, and so does the canvas.
        compare(panel.videoOutput.contentRect, Qt.rect(0, 0, 400, 300));
        compare(Qt.rect(panel.canvas.x, panel.canvas.y, panel.canvas.width, panel.canvas.height),
                panel.videoOutput.contentRect);
        panel.viewcell = null;
        compare(cell.videoSurface, null, "the cell let go");
    }
}
