import QtQuick 2.9
import QtQuick.Window 2.2
import QtGraphicalEffects 1.0

// The import spinner: 30 frames drawn side by side into one strip, played
// as a sprite at 30 frames a second and tinted in the brand blue.
Item {
    id: spinner

    property bool running: false

    readonly property int frameSize: 38
    readonly property int frameCount: 30
    readonly property var frameUrls: {
        var urls = [];
        for (var i = 1; i <= frameCount; i++)
            urls.push(Qt.resolvedUrl("../assets/animation_loading38px_" + (i < 10 ? "0" : "") + i + ".svg"));
        return urls;
    }

    // The canvas paints at the screen's pixel ratio, so its picture holds
    // that many pixels per frame pixel.
    readonly property real pixelRatio: Screen.devicePixelRatio

    implicitWidth: frameSize
    implicitHeight: frameSize

    // Never shown; only its picture is used. Opacity rather than visibility,
    // so that it still paints.
    Canvas {
        id: strip
        width: spinner.frameSize * spinner.frameCount
        height: spinner.frameSize
        opacity: 0

        onImageLoaded: requestPaint()
        onPaint: {
            var ctx = getContext("2d");
            ctx.clearRect(0, 0, width, height);
            for (var i = 0; i < spinner.frameUrls.length; i++) {
                if (isImageLoaded(spinner.frameUrls[i]))
                    ctx.drawImage(spinner.frameUrls[i], spinner.frameSize * i, 0,
                                  spinner.frameSize, spinner.frameSize);
            }
        }
        // Read back after the paint has been handed over, not inside it.
        onPainted: Qt.callLater(strip.updateSprite)

        function updateSprite() {
            sprite.source = toDataURL("image/png");
        }
    }

    AnimatedSprite {
        id: sprite
        width: spinner.frameSize
        height: spinner.frameSize
        frameCount: spinner.frameCount
        frameWidth: Math.round(spinner.frameSize * spinner.pixelRatio)
        frameHeight: Math.round(spinner.frameSize * spinner.pixelRatio)
        frameRate: 30
        interpolate: false
        running: spinner.running
        // The tint needs shader effects; the software renderer shows the
        // frames' own blue instead.
        visible: GraphicsInfo.api === GraphicsInfo.Software && running
    }

    ColorOverlay {
        anchors.fill: sprite
        source: sprite
        color: "#307FC6"
        visible: sprite.running && GraphicsInfo.api !== GraphicsInfo.Software
    }

    Component.onCompleted: {
        for (var i = 0; i < frameUrls.length; i++)
            strip.loadImage(frameUrls[i]);
    }
}
