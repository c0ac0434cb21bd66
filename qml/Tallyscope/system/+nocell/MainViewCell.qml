import QtQuick 2.0

// Without a playback cell: nothing plays and ObjectStore.viewCell stays null.
Item {
}
