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

    // The folder and file entries of the listing shown are in folderListing
    // and fileListing. Only the tiles near the view exist as items (see
    // NearTileArea): a folder may hold a hundred thousand entries.
    readonly property int folderCount: folderListing.count
    readonly property int fileCount: fileListing.count
    // The file indexes of the tiles that exist: [nearFirst, nearEnd).
    readonly property alias nearFirst: fileGridView.nearFirst
    readonly property alias nearEnd: fileGridView.nearEnd

    function clear() {
        showListing(null, null);
        navigationListModel.clear();
    }

    // Shows the folders and files of the listing's texts once they are
    // parsed; none for null. The tiles of the listing shown before go at once.
    // A text parsed after its folder was left never shows: a newer parse or
    // clear drops it.
    function showListing(folderListJson, fileListJson) {
        var dropped = folderCount + fileCount;
        folderGridView.reset();
        fileGridView.reset();
        read(folderListing, folderListJson);
        read(fileListing, fileListJson);
        // A big folder's texts, tiles and rows leave much garbage behind:
        // collect it and give the memory back soon rather than at some later
        // collection, but once the next folder is shown, not while it opens.
        if (dropped > 10000)
            cleanUpLater.restart();
    }

    function read(listing, text) {
        if (text === null)
            listing.clear();
        else
            listing.parse(text);
    }

    function folderRows(from, to) {
        var rows = [];
        for (var i = from; i < to; ++i)
            rows.push({ "tileIndex": i, "name": folderListing.name(i), "filePath": folderListing.filePath(i) });
        return rows;
    }

    function fileRows(from, to) {
        var rows = [];
        for (var i = from; i < to; ++i)
            rows.push({ "tileIndex": i, "name": fileListing.name(i), "fileId": fileListing.fileId(i) });
        return rows;
    }

    // The tile of file `index`, or null while it is far from the view.
    function fileTile(index) {
        if (index < nearFirst || index >= nearEnd)
            return null;
        return fileRepeater.itemAt(index - nearFirst);
    }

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
        navigationBar.showLastCrumb();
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
            // The gap between the two areas counts too, or the last row of files
            // could not be scrolled fully into view.
            height: folderGridView.height + 10 + fileGridView.height

            NearTileArea {
                id: folderGridView
                objectName: "folderGridView"
                x: 20
                width: parent.width - 20
                count: contentView.folderCount
                tileWidth: 280
                tileHeight: 80
                spacing: 10
                rowsOf: contentView.folderRows
                shown: contentView.visible
                viewTop: scrollView.flickableItem.contentY - y
                viewHeight: scrollView.viewport.height

                Repeater {
                    id: folderRepeater
                    objectName: "folderRepeater"
                    model: folderGridView.nearModel

                    FolderGridViewDelegate {
                        x: folderGridView.xOf(model.tileIndex)
                        y: folderGridView.yOf(model.tileIndex)
                        name: model.name
                        onClicked: contentView.updateContentView(model.filePath)
                    }
                }
            }

            NearTileArea {
                id: fileGridView
                objectName: "fileGridView"
                x: 20
                anchors.top: folderGridView.bottom
                anchors.topMargin: 10
                width: parent.width - 20
                count: contentView.fileCount
                tileWidth: 190
                tileHeight: 160
                spacing: 20
                rowsOf: contentView.fileRows
                shown: contentView.visible
                viewTop: scrollView.flickableItem.contentY - y
                viewHeight: scrollView.viewport.height

                Repeater {
                    id: fileRepeater
                    objectName: "fileRepeater"
                    model: fileGridView.nearModel

                    FileGridViewDelegate {
                        x: fileGridView.xOf(model.tileIndex)
                        y: fileGridView.yOf(model.tileIndex)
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
        target: SignalHandler
        function onRefreshContentFileList(folderListJson, fileListJson) {
            contentView.showListing(folderListJson, fileListJson);
        }
    }

    Timer {
        id: cleanUpLater
        interval: 1000
        onTriggered: {
            gc();
            fileListing.giveBackFreedMemory();
        }
    }

    FileListing {
        id: folderListing
        onParsed: folderGridView.update()
    }

    FileListing {
        id: fileListing
        onParsed: fileGridView.update()
    }
}
