import QtQuick 2.9

// Placeholder: the window title bar.
Item {
    implicitWidth: 1024
    implicitHeight: 40
}
