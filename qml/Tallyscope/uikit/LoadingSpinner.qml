import QtQuick 2.9

// Placeholder: the import spinner.
Item {
    property bool running: false
    implicitWidth: 38
    implicitHeight: 38
}
