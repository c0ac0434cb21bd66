import QtQuick 2.9

// A column head of the counter view ("In", "Out").
NormalText {
    horizontalAlignment: Text.AlignHCenter
    color: "#FFBDBFC1"
}
