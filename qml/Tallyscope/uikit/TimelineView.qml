import QtQuick 2.9

// Placeholder: the chart of the camera's counts.
Item {
    implicitWidth: 962
    implicitHeight: 92
}
