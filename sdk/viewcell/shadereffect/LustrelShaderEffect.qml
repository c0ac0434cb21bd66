import QtQuick 2.0

// Shader effect for the picture of stereo cameras. The recordings played here
// come from single-lens cameras, so the shader passes the picture through.
ShaderEffect {
    property variant source
    property size resolution: Qt.size(0, 0)
    property var stereoCameraInfo: ({})
    readonly property string fragmentShaderSource: "
        varying highp vec2 qt_TexCoord0;
        uniform sampler2D source;
        uniform lowp float qt_Opacity;
        void main() {
            gl_FragColor = texture2D(source, qt_TexCoord0) * qt_Opacity;
        }"

    fragmentShader: fragmentShaderSource
}
