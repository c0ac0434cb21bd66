import QtQuick 2.9
import QtQuick.Controls 2.2

// Placeholder: the invisible resize frame round the window.
Control {
    id: frame
    default property alias content: contentHolder.data
    property int sensorMargin: 5
    property var target: null
    property int minimumWidth: 1024
    property int minimumHeight: 768
    padding: 0

    background: Rectangle {
        color: "#FFEDEFF2"
    }
    contentItem: Item {
        id: contentHolder
    }
}
