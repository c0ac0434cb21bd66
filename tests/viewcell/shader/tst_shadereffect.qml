import QtQuick 2.0
import QtQuick.Window 2.2
import QtTest 1.2
import Optrix.ShaderEffect 1.0

// The stereo shader effect as the video output loads it, with its own
// fragment shader: the single-lens pictures played here pass through it
// unchanged, the right way up. Drawn by OpenGL in a real window; a shader
// that fails to build draws nothing.
TestCase {
    name: "LustrelShaderEffect"
    when: windowShown

    Window {
        id: window
        width: 128
        height: 48
        visible: true
        color: "white"

        // Red on the left, blue on the right, a green band along the top.
        Item {
            id: picture
            width: 64
            height: 48
            Rectangle { width: 32; height: 48; color: "#FFFF0000" }
            Rectangle { x: 32; width: 32; height: 48; color: "#FF0000FF" }
            Rectangle { width: 64; height: 8; color: "#FF00FF00" }
        }

        // Beside the picture, so that only the effect can paint its place.
        LustrelShaderEffect {
            id: effect
            x: 64
            width: 64
            height: 48
            source: ShaderEffectSource { sourceItem: picture; hideSource: true }
            fragmentShader: fragmentShaderSource
            resolution: Qt.size(1280, 720)
            stereoCameraInfo: ({ baseline: 60 })
        }
    }

    function test_picturePassesThrough_data() {
        return [
            { tag: "top band", x: 16, y: 3, color: "#00ff00" },
            { tag: "left", x: 8, y: 30, color: "#ff0000" },
            { tag: "right", x: 56, y: 30, color: "#0000ff" }
        ];
    }

    function test_picturePassesThrough(data) {
        var image = grabImage(effect);
        compare(String(image.pixel(data.x, data.y)), data.color);
    }
}
