import QtQuick 2.9
import Tallyscope.actions 1.0

// Recordings dropped onto the window are imported exactly as if they had
// been chosen in the import dialog. While files are dragged over the window
// it lights up; a drag that carries no recording is taken too, so that its
// drop can say why nothing is imported, but the drop itself is refused.
DropArea {
    id: dropArea

    // Whether the drag over the window carries recordings.
    property bool carriesRecordings: false
    // Where the highlight starts (below the title bar) and the height the
    // message is centred on (the video's middle).
    property real highlightTop: 0
    property real messageCentreY: height / 2
    readonly property string refusedText: qsTr("Only MP4 and 3GP recordings can be imported")

    // The local paths of the MP4 and 3GP files among `urls`.
    function videoPaths(urls) {
        var paths = [];
        for (var i = 0; i < urls.length; i++) {
            var url = String(urls[i]);
            if (url.indexOf("file://") !== 0 || !/\.(mp4|3gp)$/i.test(url))
                continue;
            var path = decodeURIComponent(url.substring("file://".length));
            // file:///C:/... names a drive on Windows.
            if (/^\/[A-Za-z]:\//.test(path))
                path = path.substring(1);
            paths.push(path);
        }
        return paths;
    }

    onEntered: {
        drag.accepted = drag.hasUrls;
        carriesRecordings = drag.hasUrls && videoPaths(drag.urls).length > 0;
        refusedNotice.stop();
    }

    onDropped: {
        var paths = videoPaths(drop.urls);
        if (paths.length === 0) {
            drop.accepted = false;
            refusedNotice.restart();
            return;
        }
        drop.acceptProposedAction();
        Actions.importVideoFiles(paths);
    }

    // How long the word on a refused drop stays.
    Timer {
        id: refusedNotice
        interval: 4000
    }

    Rectangle {
        objectName: "dropHighlight"
        y: dropArea.highlightTop
        width: parent.width
        height: parent.height - y
        visible: dropArea.containsDrag
        color: dropArea.carriesRecordings ? "#40307FC6" : "#408A8F99"
        border.width: 3
        border.color: dropArea.carriesRecordings ? "#FF307FC6" : "#FF8A8F99"
    }

    // Brand blue for a drop that imports, pale for one that is refused:
    // both stand out on the dark video and the light window alike.
    Rectangle {
        objectName: "dropMessage"
        readonly property bool welcome: dropArea.containsDrag && dropArea.carriesRecordings
        anchors.horizontalCenter: parent.horizontalCenter
        y: dropArea.messageCentreY - height / 2
        visible: dropArea.containsDrag || refusedNotice.running
        width: message.implicitWidth + 40
        height: message.implicitHeight + 24
        radius: 4
        color: welcome ? "#FF307FC6" : "#FFF9FAFC"
        border.width: welcome ? 0 : 1
        border.color: "#FFCDCFD1"

        MediumText {
            id: message
            objectName: "dropMessageText"
            anchors.centerIn: parent
            color: parent.welcome ? "white" : "#FF555453"
            text: parent.welcome ? qsTr("Drop to import the recordings") : dropArea.refusedText
        }
    }
}
