import QtQuick 2.0
import QtTest 1.2
import Optrix.ShaderEffect 1.0

// The stereo shader effect as the video output loads it: its own fragment
// shader, the cell's resolution and stereo parameters.
TestCase {
    name: "LustrelShaderEffect"

    Rectangle {
        id: picture
        width: 64
        height: 48
        color: "#FF336699"
    }

    LustrelShaderEffect {
        id: effect
        width: 64
        height: 48
        source: ShaderEffectSource { sourceItem: picture; hideSource: true }
        resolution: Qt.size(1280, 720)
        stereoCameraInfo: ({ baseline: 60 })
    }

    function test_properties() {
        verify(effect.fragmentShaderSource.indexOf("texture2D(source") >= 0);
        compare(effect.fragmentShader, effect.fragmentShaderSource);
        compare(effect.resolution, Qt.size(1280, 720));
        compare(effect.stereoCameraInfo.baseline, 60);
    }
}
