import QtQuick 2.9

// Placeholder: the five dialogs.
Item {
    implicitWidth: 0
    implicitHeight: 0
}
