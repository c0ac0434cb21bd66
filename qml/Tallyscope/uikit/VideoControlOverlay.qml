import QtQuick 2.9

// The display switches over the video: what the overlay draws. The panel
// takes every click, so a click on it never plays or pauses the video.
Item {
    id: overlay

    property int labelWidth: 246

    width: column.width
    height: column.height

    Rectangle {
        anchors.fill: parent
        color: "#FF1D1D1D"
        opacity: 0.8
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    Column {
        id: column

        Item {
            width: overlay.labelWidth + 104
            height: 30
            MediumText {
                anchors.centerIn: parent
                text: qsTr("Custom Properties")
                color: "white"
            }
        }

        Item { width: 1; height: 5 }

        VideoControlPropertyList {
            id: ruleList
            objectName: "ruleList"
            title: qsTr("Rule")
            labelWidth: overlay.labelWidth
            fields: [
                { label: qsTr("Rules"), prop: "preferenceAnalyticRulesVisible" },
                { label: qsTr("Direction"), prop: "preferenceDirectionVisible" }
            ]
        }

        Item { width: 1; height: 10 }

        VideoControlPropertyList {
            id: informationList
            objectName: "informationList"
            title: qsTr("Information")
            labelWidth: overlay.labelWidth
            fields: [
                { label: qsTr("ID"), prop: "preferenceObjectIdVisible" },
                { label: qsTr("Positions"), prop: "preferencePositionVisible" },
                { label: qsTr("Tracking block"), prop: "preferenceTrackingBlockVisible" },
                { label: qsTr("H (Height)"), prop: "preferenceObjectHeightVisible" }
            ]
        }

        Item { width: 1; height: 10 }

        VideoControlPropertyList {
            id: sceneList
            objectName: "sceneList"
            title: qsTr("Scene")
            labelWidth: overlay.labelWidth
            fields: [
                { label: qsTr("Exclusive Area"), prop: "preferenceExclusiveAreaVisible" }
            ]
        }
    }

    Component.onCompleted: {
        labelWidth = Qt.binding(function () {
            return Math.max(ruleList.largestTextWidth, informationList.largestTextWidth,
                            sceneList.largestTextWidth, 116);
        });
        // Direction is drawn only with the rules: its row fades with them,
        // keeping its own value, and cannot be switched while hidden.
        var rules = ruleList.repeater.itemAt(0);
        var direction = ruleList.repeater.itemAt(1);
        direction.opacity = Qt.binding(function () { return rules.checked ? 1 : 0; });
        direction.enabled = Qt.binding(function () { return rules.checked; });
    }
}
