import QtQuick 2.9

// Placeholder: the window-wide keyboard shortcuts.
Item {
    implicitWidth: 0
    implicitHeight: 0
}
