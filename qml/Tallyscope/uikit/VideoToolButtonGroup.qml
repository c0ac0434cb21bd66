import QtQuick 2.9

// Placeholder: the import button and the rule selector.
Item {
    implicitWidth: 962
    implicitHeight: 50
}
