import QtQuick 2.9

// Placeholder: time range, play/pause, speed and properties.
Item {
    implicitWidth: 962
    implicitHeight: 40
}
