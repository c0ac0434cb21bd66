import QtQuick 2.0
import Tallyscope.actions 1.0

// Stands in for the "Abort manual validation?" dialog: "Abort" runs the
// held-back actions through the whole chain, in order; "Cancel" only closes.
QtObject {
    property var abortActions: []
    property int openCount: 0
    property int discardedIn: 0
    property int discardedOut: 0

    function open() { openCount++; }

    function abort() {
        var actions = abortActions;
        abortActions = [];
        for (var i = 0; i < actions.length; i++)
            Actions.dispatch(actions[i]);
    }

    function cancel() {}
}
