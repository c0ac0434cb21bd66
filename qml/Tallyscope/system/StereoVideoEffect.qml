import QtQuick 2.9
import Optrix.ShaderEffect 1.0

// The stereo camera's shader over the picture. Its own file, so that a
// missing effect module only leaves the loader empty.
LustrelShaderEffect {
    property Item video: null
    property rect contentRect: Qt.rect(0, 0, 0, 0)
    property var viewcell: null

    source: ShaderEffectSource {
        sourceItem: video
        sourceRect: contentRect
        hideSource: true
    }
    fragmentShader: fragmentShaderSource
    resolution: viewcell ? viewcell.resolution : Qt.size(0, 0)
    stereoCameraInfo: viewcell ? viewcell.stereoCameraInfo : ({})
}
