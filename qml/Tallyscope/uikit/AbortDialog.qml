import QtQuick 2.9
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// Asks before a manual validation is thrown away. The opener sets
// `abortActions` (the abort first, then what the user had asked for) and
// opens it; "Abort" carries them out, anything else (Return included) only
// closes.
ShadowedPopup {
    id: dialog
    property var abortActions: []
    // The manual counts that "Abort" discards; the opener sets them.
    property int discardedIn: 0
    property int discardedOut: 0

    width: 425
    height: 240

    AbortDialogContent {
        discardedIn: dialog.discardedIn
        discardedOut: dialog.discardedOut
        onAbortClicked: {
            var actions = dialog.abortActions;
            dialog.abortActions = [];
            // Closed first: the last action may open a file chooser.
            dialog.close();
            for (var i = 0; i < actions.length; i++)
                Actions.dispatch(actions[i]);
        }
        onCancelClicked: dialog.close()
    }

    Component.onCompleted: ObjectStore.abortDialog = dialog
}
