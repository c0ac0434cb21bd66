import QtQuick 2.9

// Placeholder: camera and manual counts.
Item {
    readonly property int leftSectionWidth: 400
    implicitWidth: 682
    implicitHeight: 200
}
