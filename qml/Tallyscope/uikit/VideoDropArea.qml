import QtQuick 2.9
import Tallyscope.actions 1.0

// Recordings dropped onto the window are imported exactly as if they had
// been chosen in the import dialog; a drag that carries none is refused.
DropArea {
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

    onEntered: drag.accepted = drag.hasUrls && videoPaths(drag.urls).length > 0

    onDropped: {
        var paths = videoPaths(drop.urls);
        if (paths.length === 0)
            return;
        drop.acceptProposedAction();
        Actions.importVideoFiles(paths);
    }
}
