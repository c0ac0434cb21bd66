import QtQuick 2.9
import QtQuick.Window 2.2
import Tallyscope.store 1.0

// The maker's logo, the release version and the copyright line.
Rectangle {
    width: 460
    height: 200
    color: "#FFF9FAFC"

    Image {
        objectName: "aboutLogo"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 30
        width: 244
        height: 60
        source: "../assets/logo_arvelo_landscape.svg"
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
    }

    NormalText {
        objectName: "aboutVersion"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 90
        color: "#FF41454D"
        text: StoreProvider.version
    }

    NormalText {
        objectName: "aboutCopyright"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 115
        color: "#FF828795"
        text: "\u00A9 2026 Arvelo. All rights reserved."
    }

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 152
        width: 64
        height: 18
        source: "../assets/logo_arvelo_small.svg"
        sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
    }
}
