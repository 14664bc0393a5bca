import QtQuick 2.2
import QtQuick.Controls 1.2
import "./deviceListView"
import "../styles"

// The live channels of the catalogue, national and provincial.
Rectangle {
    id: liveBroadcastView

    function loadCatalogue() {
        var catalogue = JSON.parse(SignalHandler.getCNTV());
        var categories = catalogue.categories || [];
        for (var i = 0; i < categories.length; ++i) {
            var category = categories[i];
            if (category.channelID === "yangshi")
                nationalChannelsListRepeater.model = category.streams;
            else if (category.channelID === "weishi")
                provincialChannelsListRepeater.model = category.streams;
        }
    }

    color: windows.contentBackground

    Stack.onStatusChanged: {
        if (Stack.status === Stack.Active)
            loadCatalogue();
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
            onClicked: liveBroadcastView.Stack.view.pop()
        }

        Text {
            anchors.left: closeButton.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Live Broadcast")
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

        Flickable {
            id: flickable
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: column.height

            Column {
                id: column
                width: flickable.width
                spacing: 1

                DeviceListViewSectionHeader {
                    title: qsTr("National Channels")
                }

                Repeater {
                    id: nationalChannelsListRepeater
                    objectName: "nationalChannelsListRepeater"
                    model: null

                    DeviceListViewCNTVDelegate {
                        title: modelData.displayName
                        onDelegateClicked: videoPlayer.playCntvChannel(modelData.channelID)
                    }
                }

                DeviceListViewSectionHeader {
                    title: qsTr("Provincial Channels")
                }

                Repeater {
                    id: provincialChannelsListRepeater
                    objectName: "provincialChannelsListRepeater"
                    model: null

                    DeviceListViewCNTVDelegate {
                        title: modelData.displayName
                        onDelegateClicked: videoPlayer.playCntvChannel(modelData.channelID)
                    }
                }
            }
        }
    }
}
