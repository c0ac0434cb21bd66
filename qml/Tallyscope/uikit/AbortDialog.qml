import QtQuick 2.9
import QtQuick.Controls 2.2

// Placeholder: the abort dialog.
Popup {
    property var abortActions: []
    width: 425
    height: 240
}
