import QtQuick 2.9

// Placeholder: the video player panel. Its content container takes the
// video output and the loading spinner.
Rectangle {
    default property alias content: contentContainer.data
    property alias contentContainer: contentContainer
    implicitWidth: 640
    implicitHeight: 330
    color: "#FF2E3139"
    Item {
        id: contentContainer
        anchors.fill: parent
    }
}
