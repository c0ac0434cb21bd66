import QtQuick 2.9
import QtQuick.Controls 2.2

// The pale yellow tool tip shared by every button.
ToolTip {
    id: tip
    property bool hovered: false

    visible: hovered && text !== ""
    delay: 1000
    timeout: 5000
    padding: 4

    contentItem: NormalText {
        text: tip.text
        font.pixelSize: 12
        color: "#FF282828"
    }
    background: Rectangle {
        color: "#FFFCFCB2"
        radius: 2
    }
}
