import QtQuick 2.9

// A running total in the "Total" column.
NormalText {
    width: 50
    horizontalAlignment: Text.AlignHCenter
    color: "#FF444850"
}
