import QtQuick 2.9

// The display switches over the video: what the overlay draws. The panel
// takes every click, so a click on it never plays or pauses the video.
Item {
    id: overlay

    property int labelWidth: 246
    // The height it may take (the video's); where one column of lists would
    // be taller, the lists that do not fit go into a second column.
    property real maximumHeight: Infinity

    readonly property int headerHeight: 35
    readonly property int listWidth: labelWidth + 104

    width: Math.max(listWidth, lists.width)
    height: headerHeight + lists.height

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

    Item {
        objectName: "controlOverlayHeader"
        width: overlay.width
        height: 30
        MediumText {
            anchors.centerIn: parent
            text: qsTr("Custom Properties")
            color: "white"
        }
    }

    // Top to bottom, wrapping into a second column only when the height
    // runs out; the lists' own heights are fixed.
    Flow {
        id: lists
        objectName: "controlOverlayLists"
        y: overlay.headerHeight
        flow: Flow.TopToBottom
        spacing: 10
        readonly property real oneColumnHeight: ruleList.height + informationList.height
                                                + sceneList.height + timeList.height + 3 * spacing
        height: Math.min(oneColumnHeight, Math.max(overlay.maximumHeight - overlay.headerHeight,
                                                   informationList.height))
        width: childrenRect.width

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

        VideoControlPropertyList {
            id: sceneList
            objectName: "sceneList"
            title: qsTr("Scene")
            labelWidth: overlay.labelWidth
            fields: [
                { label: qsTr("Exclusive Area"), prop: "preferenceExclusiveAreaVisible" }
            ]
        }

        VideoControlPropertyList {
            id: timeList
            objectName: "timeList"
            title: qsTr("Times shown in")
            labelWidth: overlay.labelWidth
            fields: [
                { label: qsTr("This computer's zone"), prop: "preferenceCameraTimeZone", inverted: true },
                { label: qsTr("The camera's zone"), prop: "preferenceCameraTimeZone" }
            ]
        }
    }

    Component.onCompleted: {
        labelWidth = Qt.binding(function () {
            return Math.max(ruleList.largestTextWidth, informationList.largestTextWidth,
                            sceneList.largestTextWidth, timeList.largestTextWidth, 116);
        });
        // Direction is drawn only with the rules: its row fades with them,
        // keeping its own value, and cannot be switched while hidden.
        var rules = ruleList.repeater.itemAt(0);
        var direction = ruleList.repeater.itemAt(1);
        direction.opacity = Qt.binding(function () { return rules.checked ? 1 : 0; });
        direction.enabled = Qt.binding(function () { return rules.checked; });
    }
}
