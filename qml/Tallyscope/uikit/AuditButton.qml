import QtQuick 2.9
import Tallyscope.store 1.0

// Opens the sampled audit's panel above the counter row. The panel also
// shows itself whenever an audit runs, so it cannot hide a running audit.
RectButton {
    id: button
    width: 70
    text: qsTr("Audit")
    tip: qsTr("Count randomly drawn clips and estimate the whole video")
    enabled: StoreProvider.videoTimelineSeqCount > 0

    readonly property alias panel: panel

    onClicked: panel.opened ? panel.close() : panel.open()

    AuditPanel {
        id: panel
        objectName: "auditPanel"
        x: button.width - width
        y: -height - 10
    }

    Connections {
        target: StoreProvider
        function onAuditStatusChanged() {
            if (StoreProvider.auditStatus !== "Null")
                panel.open();
        }
    }
}
