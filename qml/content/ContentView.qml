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

    function clear() {
        folderRepeater.model = 0;
        fileRepeater.model = 0;
        navigationListModel.clear();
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

                Repeater {
                    id: fileRepeater
                    objectName: "fileRepeater"
                    model: 0

                    FileGridViewDelegate {
                        ipAddress: contentView.ipAddress
                        port: parseInt(contentView.hostPort, 10) || 0
                        name: modelData.name
                        fileId: modelData.fileId
                        shown: fileGridView.y + y + height >= scrollView.flickableItem.contentY
                               && fileGridView.y + y <= scrollView.flickableItem.contentY
                                  + scrollView.viewport.height
                        onClicked: contentView.playMediaFile(modelData.fileId)
                    }
                }
            }
        }
    }

    Connections {
        target: SignalHandler
        function onRefreshContentFileList(folderListJson, fileListJson) {
            folderRepeater.model = JSON.parse(folderListJson);
            fileRepeater.model = JSON.parse(fileListJson);
        }
    }
}
