import QtQuick 2.2
import QtQuick.Controls 1.2
import "./deviceListView"
import "../styles"

// The shared folders of one server; choosing one lists it in the right pane.
Rectangle {
    id: sharedFolderListView

    property string serverID: ""
    property string ipAddress: ""
    property string hostPort: ""
    property string deviceName: ""

    function refreshFolderList() {
        passwordManager.safeRequest(serverID, ipAddress, hostPort, function() {
            SignalHandler.getRootFileList(serverID, ipAddress, hostPort);
        });
    }

    color: windows.contentBackground

    Stack.onStatusChanged: {
        if (Stack.status === Stack.Active)
            refreshFolderList();
    }

    Rectangle {
        id: header
        z: 1
        width: parent.width
        height: 40
        color: windows.contentBackground

        Button {
            id: closeButton
            objectName: "closeButton"
            width: 40
            height: 40
            iconSource: "qrc:/qml/icons/close.png"
            style: MTButtonStyle {}
            onClicked: {
                folderListView.model = 0;
                sharedFolderListView.Stack.view.pop();
            }
        }

        Text {
            anchors.left: closeButton.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: sharedFolderListView.deviceName
            textFormat: Text.PlainText
            color: "white"
            elide: Text.ElideRight
        }
    }

    ScrollView {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ListView {
            id: folderListView
            objectName: "folderListView"
            boundsBehavior: Flickable.StopAtBounds
            spacing: 1
            model: null

            delegate: DeviceListViewDelegate {
                width: folderListView.width
                imageSource: "qrc:/qml/icons/sharedFolder.png"
                title: modelData.name
                onDelegateClicked: contentView.setContentView(sharedFolderListView.serverID,
                                                              sharedFolderListView.ipAddress,
                                                              sharedFolderListView.hostPort,
                                                              modelData.name, modelData.filePath)
            }
        }
    }

    Connections {
        target: SignalHandler
        function onRefreshRootFileList(folderListJson, fileListJson) {
            folderListView.model = JSON.parse(folderListJson);
        }
    }
}
