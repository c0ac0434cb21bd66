import QtQuick 2.0

// Stands in for the generic error dialog and, without title and message, for
// the "Damaged video" dialog: both only need open().
QtObject {
    property string title: "Damaged video"
    property string message: "Error Message"
    property int openCount: 0

    function open() { openCount++; }
}
