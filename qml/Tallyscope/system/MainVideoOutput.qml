import QtQuick 2.9
import QtMultimedia 5.9

// Placeholder: the video output of the playback cell.
VideoOutput {
    property var viewcell: null
    source: viewcell
    fillMode: VideoOutput.PreserveAspectFit
}
