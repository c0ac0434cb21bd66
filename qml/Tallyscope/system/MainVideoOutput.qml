import QtQuick 2.9
import QtMultimedia 5.9
import Tallyscope.store 1.0
import Tallyscope.system 1.0

// The playback cell's picture with the analytics overlay exactly over it.
Rectangle {
    id: root
    objectName: "mainVideoOutput"

    property var viewcell: null
    readonly property alias canvas: canvas
    // Whichever output shows the cell: VideoOutput draws with OpenGL only, so
    // under the software scene graph a plain image item takes its place.
    readonly property bool softwareScene: GraphicsInfo.api === GraphicsInfo.Software
    readonly property Item videoOutput: softwareScene ? softwareVideo : video
    readonly property alias stereoEffect: stereoEffect

    radius: 2
    color: "#FF2E3139"

    VideoOutput {
        id: video
        anchors.fill: parent
        visible: !root.softwareScene
        // Only one output may be the cell's source at a time.
        source: root.softwareScene ? null : root.viewcell
        fillMode: VideoOutput.PreserveAspectFit
        // The picture's size arrives after the first frame may already be
        // drawn; the output only refits its content on its next paint, which
        // a paused video would never bring, leaving the picture stretched.
        onSourceRectChanged: update()
    }

    SoftwareVideoOutput {
        id: softwareVideo
        anchors.fill: parent
        visible: root.softwareScene
        source: root.softwareScene ? root.viewcell : null
    }

    // The picture's content rectangle: nothing is drawn on the bars.
    Item {
        id: viewport
        x: root.videoOutput.contentRect.x
        y: root.videoOutput.contentRect.y
        width: root.videoOutput.contentRect.width
        height: root.videoOutput.contentRect.height
    }

    Loader {
        id: stereoEffect
        anchors.fill: viewport
        // The software scene graph runs no shaders: the effect would hide the
        // picture and draw nothing in its place.
        active: !root.softwareScene && !!root.viewcell && root.viewcell.isStereoCamera === true
        source: "StereoVideoEffect.qml"
        onLoaded: {
            item.video = Qt.binding(function () { return root.videoOutput; });
            item.contentRect = Qt.binding(function () { return root.videoOutput.contentRect; });
            item.viewcell = Qt.binding(function () { return root.viewcell; });
        }
    }

    DrawMotionCanvas {
        id: canvas
        objectName: "drawMotionCanvas"
        anchors.fill: viewport
        visible: StoreProvider.videoOverlayVisible
        motionDetectionAlerts: root.viewcell ? root.viewcell.motionDetectionAlerts : []
        rules: root.viewcell ? root.viewcell.rules : ({})
        jsonRules: root.viewcell ? root.viewcell.jsonRules : ({})
        metadata: root.viewcell ? root.viewcell.metadata : ({})
        metj: root.viewcell ? root.viewcell.metj : ({})
        // The timeline key is "name@type"; the shapes carry the name.
        showAnalyticRules: StoreProvider.preferenceAnalyticRulesVisible
                           ? String(StoreProvider.currentRule).split("@")[0] : ""
        showDirection: StoreProvider.preferenceDirectionVisible
        showObjectID: StoreProvider.preferenceObjectIdVisible ? 1 : 0
        showPosition: StoreProvider.preferencePositionVisible
        showTrackingBlock: StoreProvider.preferenceTrackingBlockVisible
        showObjectHeight: StoreProvider.preferenceObjectHeightVisible
        showExclusiveArea: StoreProvider.preferenceExclusiveAreaVisible
        showSummary: false
    }

    // The camera's counts of the chosen rule, flashed on its line.
    CameraCountCue {
        id: countCue
        objectName: "cameraCountCue"
        anchors.fill: viewport
        visible: canvas.visible
        ruleShapes: canvas.ruleShapes
        ruleName: canvas.showAnalyticRules
    }
}
