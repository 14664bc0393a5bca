import QtQuick 2.2
import QtQuick.Controls 1.2

// The right pane: breadcrumb, folder tiles and file tiles of the folder shown.
Rectangle {
    id: contentView

    property string serverID: ""
    property string ipAddress: ""
    property string hostPort: ""
    property string folderName: ""
    property string baseFolderPath: ""
    property string currentFolderPath: ""
    property ListModel navigationListModel: ListModel {}

    // The file entries of the listing shown that have no tile yet; tiles are
    // made a batch per step, so the window keeps drawing while a big folder
    // fills in (the first batch covers the screen).
    property var filesWaiting: []
    // The tiles that hold their parts: within about a screen of the view.
    property int nearFirst: 0
    property int nearEnd: 0

    function clear() {
        folderRepeater.model = 0;
        showFiles(null);
        navigationListModel.clear();
    }

    function showFiles(entries) {
        filesWaiting = [];
        tileFeeder.stop();
        nearFirst = nearEnd = 0;
        fileModel.clear();
        if (!entries)
            return;
        filesWaiting = entries;
        addTiles(tileFeeder.firstBatch);
        if (filesWaiting.length > 0)
            tileFeeder.start();
    }

    function addTiles(count) {
        var batch = filesWaiting.splice(0, count);
        var rows = [];
        for (var i = 0; i < batch.length; ++i) {
            var entry = batch[i] || {};
            rows.push({ "name": String(entry.name === undefined ? "" : entry.name),
                        "fileId": String(entry.fileId === undefined ? "" : entry.fileId) });
        }
        fileModel.append(rows);
        updateNearTiles();
    }

    // Tiles within a screen above and below the view get their parts, the
    // others drop them. The flow puts file tiles in rows of equal size, so the
    // range follows from the scroll position alone. Tiles on screen are made
    // last: the image loader starts the newest requests first.
    function updateNearTiles() {
        var count = fileRepeater.count;
        var first = 0;
        var end = 0;
        var visibleFirst = 0;
        var visibleEnd = 0;
        if (contentView.visible && count > 0 && fileGridView.width > 0) {
            var perRow = Math.max(1, Math.floor((fileGridView.width + fileGridView.spacing)
                                                / (tileWidth + fileGridView.spacing)));
            var rowHeight = tileHeight + fileGridView.spacing;
            var viewTop = scrollView.flickableItem.contentY - fileGridView.y;
            var viewHeight = scrollView.viewport.height;
            var rowOf = function(y) { return Math.max(0, Math.floor(y / rowHeight)); };
            var clampTile = function(row) { return Math.max(0, Math.min(count, row * perRow)); };
            first = clampTile(rowOf(viewTop - viewHeight));
            end = clampTile(rowOf(viewTop + 2 * viewHeight) + 1);
            visibleFirst = clampTile(rowOf(viewTop));
            visibleEnd = clampTile(rowOf(viewTop + viewHeight) + 1);
        }
        var i;
        for (i = nearFirst; i < nearEnd; ++i) {
            if ((i < first || i >= end) && i < count)
                fileRepeater.itemAt(i).near = false;
        }
        for (i = first; i < visibleFirst; ++i)
            fileRepeater.itemAt(i).near = true;
        for (i = end - 1; i >= visibleEnd; --i)
            fileRepeater.itemAt(i).near = true;
        for (i = visibleEnd - 1; i >= visibleFirst; --i)
            fileRepeater.itemAt(i).near = true;
        nearFirst = first;
        nearEnd = end;
    }

    readonly property int tileWidth: 190
    readonly property int tileHeight: 160

    onVisibleChanged: updateNearTiles()

    function setContentView(serverID, ipAddress, port, folderName, baseFolderPath) {
        contentView.serverID = serverID;
        contentView.ipAddress = ipAddress;
        contentView.hostPort = port;
        contentView.folderName = folderName;
        contentView.baseFolderPath = baseFolderPath;
        currentFolderPath = baseFolderPath;
        navigationListModel.clear();
        updateContentView(currentFolderPath);
    }

    function updateContentView(folderPath) {
        currentFolderPath = folderPath;
        navigationListModel.clear();
        // When the shared folder's own path ends with "/", the text after it
        // starts with a name, not with a separator. Empty pieces ("//", a
        // trailing "/") name no folder and get no crumb.
        var cutAtSeparator = baseFolderPath.length > 0
                && currentFolderPath.charAt(baseFolderPath.length - 1) === "/";
        var pieces = currentFolderPath.substring(baseFolderPath.length).split("/");
        navigationListModel.append({ "displayName": qsTr("home"), "value": "" });
        for (var i = cutAtSeparator ? 0 : 1; i < pieces.length; ++i) {
            if (pieces[i] !== "")
                navigationListModel.append({ "displayName": pieces[i], "value": pieces[i] });
        }
        navigationBar.positionViewAtEnd();
        passwordManager.safeRequest(serverID, ipAddress, hostPort, function() {
            SignalHandler.getContentFileList(serverID, ipAddress, hostPort, currentFolderPath);
        });
    }

    function pathOfCrumb(index) {
        var names = [];
        for (var i = 1; i <= index; ++i)
            names.push(navigationListModel.get(i).value);
        if (names.length === 0)
            return baseFolderPath;
        var separator = baseFolderPath.charAt(baseFolderPath.length - 1) === "/" ? "" : "/";
        return baseFolderPath + separator + names.join("/");
    }

    function playMediaFile(fileID) {
        passwordManager.safeRequest(serverID, ipAddress, hostPort, function() {
            var address = SignalHandler.getLocalSharePlaybackUrl(fileID);
            videoPlayer.playUrl(address);
        });
    }

    color: "white"

    NavigationBarView {
        id: navigationBar
        objectName: "navigationBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 30
        model: contentView.navigationListModel
        onItemCliecked: contentView.updateContentView(contentView.pathOfCrumb(index))
    }

    ScrollView {
        id: scrollView
        anchors.top: navigationBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            width: scrollView.viewport.width
            // The gap between the flows counts too, or the last row of files
            // could not be scrolled fully into view.
            height: folderGridView.height + 10 + fileGridView.height

            Flow {
                id: folderGridView
                objectName: "folderGridView"
                x: 20
                width: parent.width - 20
                spacing: 10

                Repeater {
                    id: folderRepeater
                    objectName: "folderRepeater"
                    model: 0

                    FolderGridViewDelegate {
                        name: modelData.name
                        onClicked: contentView.updateContentView(modelData.filePath)
                    }
                }
            }

            Flow {
                id: fileGridView
                objectName: "fileGridView"
                x: 20
                anchors.top: folderGridView.bottom
                anchors.topMargin: 10
                width: parent.width - 20
                spacing: 20
                onWidthChanged: contentView.updateNearTiles()
                onYChanged: contentView.updateNearTiles()

                Repeater {
                    id: fileRepeater
                    objectName: "fileRepeater"
                    model: ListModel {
                        id: fileModel
                    }

                    FileGridViewDelegate {
                        ipAddress: contentView.ipAddress
                        port: contentView.portNumber
                        name: model.name
                        fileId: model.fileId
                        onClicked: contentView.playMediaFile(fileId)
                    }
                }
            }
        }
    }

    readonly property int portNumber: parseInt(hostPort, 10) || 0

    Connections {
        target: scrollView.flickableItem
        function onContentYChanged() { contentView.updateNearTiles(); }
    }
    Connections {
        target: scrollView.viewport
        function onHeightChanged() { contentView.updateNearTiles(); }
    }

    Timer {
        id: tileFeeder
        readonly property int firstBatch: 200
        readonly property int batch: 500
        // A batch per frame or so: Timer runs on the scene's animation clock.
        interval: 1
        repeat: true
        onTriggered: {
            contentView.addTiles(batch);
            if (contentView.filesWaiting.length === 0)
                stop();
        }
    }

    Connections {
        target: SignalHandler
        function onRefreshContentFileList(folderListJson, fileListJson) {
            folderRepeater.model = JSON.parse(folderListJson);
            var files = JSON.parse(fileListJson);
            contentView.showFiles(Array.isArray(files) ? files : null);
        }
    }
}
