import QtQuick 2.2
import QtQuick.Controls 1.2
import Kovra 1.0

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

    // The file entries of the listing shown are in fileListing. Only the tiles
    // within about a screen of the view exist as items (nearModel holds their
    // rows): a folder may hold a hundred thousand files. Tiles have one size
    // and fill rows, so the file area's height and each tile's place follow
    // from the count and the index alone.
    readonly property int fileCount: fileListing.count
    // The file indexes of the tiles that exist: [nearFirst, nearEnd).
    property int nearFirst: 0
    property int nearEnd: 0

    readonly property int tileWidth: 190
    readonly property int tileHeight: 160
    readonly property int tileSpacing: 20
    readonly property int perRow: Math.max(1, Math.floor((fileGridView.width + tileSpacing)
                                                         / (tileWidth + tileSpacing)))

    function clear() {
        folderRepeater.model = 0;
        showFiles(null);
        navigationListModel.clear();
    }

    // Shows the files of `fileListJson` once it is parsed; none for null. The
    // tiles of the listing shown before go at once.
    function showFiles(fileListJson) {
        nearModel.clear();
        nearFirst = nearEnd = 0;
        var dropped = fileCount;
        if (fileListJson === null)
            fileListing.clear();
        else
            fileListing.parse(fileListJson);
        // A big folder's tiles and rows leave many small objects behind: give
        // their memory back now rather than at some later collection.
        if (dropped > 10000)
            gc();
    }

    function fileRows(from, to) {
        var rows = [];
        for (var i = from; i < to; ++i)
            rows.push({ "fileIndex": i, "name": fileListing.name(i), "fileId": fileListing.fileId(i) });
        return rows;
    }

    // The tile of file `index`, or null while it is far from the view.
    function fileTile(index) {
        if (index < nearFirst || index >= nearEnd)
            return null;
        return fileRepeater.itemAt(index - nearFirst);
    }

    // Tiles within a screen above and below the view exist, the others go;
    // rows are added and removed at the ends as the view moves.
    function updateNearTiles() {
        var first = 0;
        var end = 0;
        var visibleFirst = 0;
        var visibleEnd = 0;
        if (contentView.visible && fileCount > 0 && fileGridView.width > 0) {
            var rowHeight = tileHeight + tileSpacing;
            var viewTop = scrollView.flickableItem.contentY - fileGridView.y;
            var viewHeight = scrollView.viewport.height;
            var rowOf = function(y) { return Math.max(0, Math.floor(y / rowHeight)); };
            var clampTile = function(row) { return Math.max(0, Math.min(fileCount, row * perRow)); };
            first = clampTile(rowOf(viewTop - viewHeight));
            end = clampTile(rowOf(viewTop + 2 * viewHeight) + 1);
            visibleFirst = clampTile(rowOf(viewTop));
            visibleEnd = clampTile(rowOf(viewTop + viewHeight) + 1);
        }
        if (first === nearFirst && end === nearEnd)
            return;
        if (first >= end || first >= nearEnd || end <= nearFirst) {
            // A new stretch: the tiles on screen are made last, as the image
            // loader starts the newest requests first.
            nearModel.clear();
            if (first < end) {
                nearModel.append(fileRows(first, visibleFirst).concat(fileRows(visibleEnd, end)));
                nearModel.insert(visibleFirst - first, fileRows(visibleFirst, visibleEnd));
            }
        } else {
            if (end < nearEnd)
                nearModel.remove(end - nearFirst, nearEnd - end);
            if (first > nearFirst)
                nearModel.remove(0, first - nearFirst);
            if (first < nearFirst)
                nearModel.insert(0, fileRows(first, nearFirst));
            if (end > nearEnd)
                nearModel.append(fileRows(nearEnd, end));
        }
        nearFirst = first;
        nearEnd = end;
    }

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

            // The file tiles' area: the height of all their rows, the tiles
            // near the view placed in it by their index.
            Item {
                id: fileGridView
                objectName: "fileGridView"
                x: 20
                anchors.top: folderGridView.bottom
                anchors.topMargin: 10
                width: parent.width - 20
                height: contentView.fileCount === 0 ? 0
                        : Math.ceil(contentView.fileCount / contentView.perRow)
                          * (contentView.tileHeight + contentView.tileSpacing) - contentView.tileSpacing
                onWidthChanged: contentView.updateNearTiles()
                onYChanged: contentView.updateNearTiles()

                Repeater {
                    id: fileRepeater
                    objectName: "fileRepeater"
                    model: ListModel {
                        id: nearModel
                    }

                    FileGridViewDelegate {
                        x: (model.fileIndex % contentView.perRow)
                           * (contentView.tileWidth + contentView.tileSpacing)
                        y: Math.floor(model.fileIndex / contentView.perRow)
                           * (contentView.tileHeight + contentView.tileSpacing)
                        ipAddress: contentView.ipAddress
                        port: contentView.portNumber
                        name: model.name
                        fileId: model.fileId
                        onClicked: contentView.playMediaFile(model.fileId)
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

    Connections {
        target: SignalHandler
        function onRefreshContentFileList(folderListJson, fileListJson) {
            folderRepeater.model = JSON.parse(folderListJson);
            contentView.showFiles(fileListJson);
        }
    }

    // A listing parsed after its folder was left never shows: a newer parse
    // or clear drops it.
    FileListing {
        id: fileListing
        onParsed: contentView.updateNearTiles()
    }
}
