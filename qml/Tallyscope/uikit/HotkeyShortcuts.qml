import QtQuick 2.9
import QtQuick.Controls 1.4 as Controls1
import Tallyscope.store 1.0
import Tallyscope.actions 1.0

// The window-wide keyboard shortcuts, each active only while it can act.
// Space belongs to the play/pause button, which throttles it.
Item {
    id: shortcuts

    readonly property bool counting: StoreProvider.manualCounterStatus === "Running"
    readonly property bool videoLoaded: StoreProvider.videoStatus !== "Null"

    implicitWidth: 0
    implicitHeight: 0

    CountJumper {
        id: countJumper
    }

    Controls1.Action {
        shortcut: "up"
        enabled: shortcuts.counting
        onTriggered: Actions.incManualCounter("in")
    }
    Controls1.Action {
        shortcut: "down"
        enabled: shortcuts.counting
        onTriggered: Actions.incManualCounter("out")
    }

    // "+" with or without Shift, and "=" on the same key of most layouts.
    Controls1.Action {
        shortcut: "shift++"
        onTriggered: Actions.changeVideoPlaySpeed("inc")
    }
    Controls1.Action {
        shortcut: "+"
        onTriggered: Actions.changeVideoPlaySpeed("inc")
    }
    Controls1.Action {
        shortcut: "="
        onTriggered: Actions.changeVideoPlaySpeed("inc")
    }
    Controls1.Action {
        shortcut: "-"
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
