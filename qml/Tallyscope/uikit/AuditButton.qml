import QtQuick 2.9
import Tallyscope.store 1.0

// Opens the sampled audit's panel. The panel also shows itself whenever an
// audit runs, so it cannot hide a running audit.
RectButton {
    id: button
    width: 70
    text: qsTr("Audit")
    tip: qsTr("Count randomly drawn clips and estimate the whole video")
    enabled: StoreProvider.videoTimelineSeqCount > 0

    readonly property alias panel: panel
    // Where the panel goes: an item beside the counts, the panel at its
    // top right as wide as fits; without one, above the button.
    property Item panelArea: null

    onClicked: panel.opened ? panel.close() : panel.open()

    AuditPanel {
        id: panel
        objectName: "auditPanel"
        parent: button.panelArea ? button.panelArea : button
        width: button.panelArea ? Math.min(380, button.panelArea.width) : 380
        x: parent.width - width
        y: button.panelArea ? 0 : -height - 10
        heightAllowed: button.panelArea ? button.panelArea.height : 10000
    }

    Connections {
        target: StoreProvider
        function onAuditStatusChanged() {
            if (StoreProvider.auditStatus !== "Null")
                panel.open();
        }
    }
}
