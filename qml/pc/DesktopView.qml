import QtQuick 2.2
import QtQuick.Layouts 1.1
import QtQuick.Controls 1.2
import "../../qml/control"
import "../../qml/content"

// Two panes: the navigation stack on the left, the folder contents on the right.
Item {
    id: desktopView

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: controlView
            objectName: "controlView"
            Layout.minimumWidth: 200
            Layout.maximumWidth: 200
            Layout.preferredWidth: 200
            Layout.fillHeight: true
            color: windows.contentBackground

            StackView {
                id: menuStackView
                objectName: "menuStackView"
                anchors.fill: parent

                // Only the server list left: nothing is being browsed any more,
                // and the listing shown goes (a folder may be big).
                onDepthChanged: {
                    if (depth === 1) {
                        contentArea.index = -1;
                        contentView.clear();
                    }
                }

                initialItem: DeviceListView {
                    id: deviceListView
                    objectName: "deviceListView"

                    onOpenDevice: {
                        menuStackView.push({
                            "item": Qt.resolvedUrl("../control/SharedFolderListView.qml"),
                            "properties": {
                                "serverID": serverID,
                                "ipAddress": ipAddress,
                                "hostPort": String(port),
                                "deviceName": deviceName
                            }
                        });
                        contentView.clear();
                        contentArea.index = 0;
                    }
                    onShowHelp: menuStackView.push(Qt.resolvedUrl("../control/HelpView.qml"))
                    onShowLiveBroadcast: menuStackView.push(Qt.resolvedUrl("../control/LiveBroadcastView.qml"))
                }
            }
        }

        Rectangle {
            id: contentArea
            objectName: "contentArea"

            property int index: -1

            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "white"

            // Separates the empty white pane from a white window title bar.
            Rectangle {
                width: parent.width
                height: 1
                color: "darkgrey"
            }

            ContentView {
                id: contentView
                objectName: "contentView"
                anchors.fill: parent
                visible: contentArea.index === 0
            }
        }
    }
}
