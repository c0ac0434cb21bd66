import QtQuick 2.9
import QtQuick.Controls 1.4 as Controls1
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The window-wide keyboard shortcuts, each active only while it can act.
// Space belongs to the play/pause button, which throttles it. While a dialog
// is open none of them acts: the keys belong to the dialog.
Item {
    id: shortcuts

    // Set by the panel while any of its dialogs is open.
    property bool dialogOpen: false
    readonly property bool free: !dialogOpen
    readonly property bool counting: StoreProvider.manualCounterStatus === "Running" && free
    readonly property bool videoLoaded: StoreProvider.videoStatus !== "Null" && free

    implicitWidth: 0
    implicitHeight: 0

    CountJumper {
        id: countJumper
    }

    // One press is one person: a held key's auto-repeat never counts.
    Shortcut {
        sequence: "up"
        autoRepeat: false
        enabled: shortcuts.counting
        onActivated: Actions.incManualCounter("in")
    }
    Shortcut {
        sequence: "down"
        autoRepeat: false
        enabled: shortcuts.counting
        onActivated: Actions.incManualCounter("out")
    }

    // The latest change of the manual counts (a count, a second's Reset, the
    // Reset of the totals) taken back or made again.
    Shortcut {
        sequence: "ctrl+z"
        autoRepeat: false
        enabled: shortcuts.counting
        onActivated: Actions.undoManualCounter()
    }
    Shortcut {
        sequence: "ctrl+shift+z"
        autoRepeat: false
        enabled: shortcuts.counting
        onActivated: Actions.redoManualCounter()
    }

    // "+" with or without Shift, and "=" on the same key of most layouts.
    Controls1.Action {
        shortcut: "shift++"
        enabled: shortcuts.free
        onTriggered: Actions.changeVideoPlaySpeed("inc")
    }
    Controls1.Action {
        shortcut: "+"
        enabled: shortcuts.free
        onTriggered: Actions.changeVideoPlaySpeed("inc")
    }
    Controls1.Action {
        shortcut: "="
        enabled: shortcuts.free
        onTriggered: Actions.changeVideoPlaySpeed("inc")
    }
    Controls1.Action {
        shortcut: "-"
        enabled: shortcuts.free
        onTriggered: Actions.changeVideoPlaySpeed("dec")
    }

    Controls1.Action {
        shortcut: "left"
        enabled: shortcuts.videoLoaded
        onTriggered: Actions.jumpToVideoPlayTimeByOffset(-1000)
    }
    Controls1.Action {
        shortcut: "shift+left"
        enabled: shortcuts.videoLoaded
        onTriggered: Actions.jumpToVideoPlayTimeByOffset(-3000)
    }
    Controls1.Action {
        shortcut: "right"
        enabled: shortcuts.videoLoaded
        onTriggered: Actions.jumpToVideoPlayTimeByOffset(1000)
    }
    Controls1.Action {
        shortcut: "shift+right"
        enabled: shortcuts.videoLoaded
        onTriggered: Actions.jumpToVideoPlayTimeByOffset(3000)
    }

    // One frame back and forward, as common players do.
    Controls1.Action {
        shortcut: ","
        enabled: shortcuts.videoLoaded
        onTriggered: Actions.stepVideoFrame("previous")
    }
    Controls1.Action {
        shortcut: "."
        enabled: shortcuts.videoLoaded
        onTriggered: Actions.stepVideoFrame("next")
    }

    // Between the seconds in which the camera counted on the current rule.
    Controls1.Action {
        shortcut: "ctrl+left"
        enabled: shortcuts.videoLoaded
        onTriggered: countJumper.previous()
    }
    Controls1.Action {
        shortcut: "ctrl+right"
        enabled: shortcuts.videoLoaded
        onTriggered: countJumper.next()
    }
}
