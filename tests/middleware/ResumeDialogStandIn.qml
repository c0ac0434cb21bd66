import QtQuick 2.0
import Tallyscope.actions 1.0

// Stands in for the "Resume manual validation?" dialog: its two answers call
// the same creators as the real buttons.
QtObject {
    property int openCount: 0

    function open() { openCount++; }
    function resume() { Actions.resumeManualValidation(); }
    function discard() { Actions.discardManualValidation(); }
}
