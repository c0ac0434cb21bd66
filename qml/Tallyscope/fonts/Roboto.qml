pragma Singleton
import QtQuick 2.0

Item {
    readonly property alias fontFamily: regular.name
    readonly property alias mediumFontFamily: medium.name

    FontLoader { id: regular; source: "./Roboto-Regular.ttf" }
    FontLoader { id: medium; source: "./Roboto-Medium.ttf" }
}
