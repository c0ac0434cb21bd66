import QtQuick 2.9

// Placeholder: the counting-rule selector.
Item {
    implicitWidth: 300
    implicitHeight: 30
}
