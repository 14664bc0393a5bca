import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Dialogs 1.2
import "../../component"
import "../../styles"

// The subtitle tracks of the playing media, and loading a subtitle file.
ScrollView {
    id: root

    property int currentIndex: 0
    property ListModel dataListModel: ListModel {}
    property var playerItem: null

    signal delegateClicked(int index)

    function refreshSubtitleView() {
        dataListModel.clear();
        if (!playerItem)
            return;
        var count = playerItem.subtitle.count;
        if (count > 0) {
            for (var i = 0; i < count; ++i)
                dataListModel.append({ "itemName": playerItem.subtitle.description(i) });
            currentIndex = playerItem.subtitle.track;
        }
    }

    onVisibleChanged: {
        if (visible)
            refreshSubtitleView();
    }

    Flickable {
        contentWidth: width
        contentHeight: rows.height

        Column {
            id: rows
            width: root.viewport.width
            spacing: 1

            Repeater {
                model: root.dataListModel

                delegate: ListViewDelegate {
                    width: rows.width
                    height: 24
                    onDelegateClicked: root.delegateClicked(index)

                    Image {
                        id: mark
                        width: 18
                        height: 18
                        anchors.left: parent.left
                        anchors.leftMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/qml/icons/checked.png"
                        visible: index === root.currentIndex
                    }

                    Text {
                        anchors.left: mark.right
                        anchors.leftMargin: 4
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        color: "white"
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        // Track names come from the media file.
                        textFormat: Text.PlainText
                        text: itemName
                    }
                }
            }

            Item {
                width: rows.width
                height: 40

                Button {
                    id: loadSubtitleButton
                    width: 100
                    height: 24
                    anchors.centerIn: parent
                    text: qsTr("Load Subtitle")
                    style: MTButtonTextStyle {}
                    onClicked: fileDialog.open()
                }
            }
        }

        // Not items: a ScrollView takes items only.
        FileDialog {
            id: fileDialog
            title: qsTr("Please choose a file")
            onAccepted: {
                root.playerItem.subtitle.load(fileDialog.fileUrl);
                reloadSubtitleViewTimer.restart();
            }
            onRejected: console.log("Canceled")
        }

        // A loaded file shows up as a track only once libVLC has added it.
        Timer {
            id: reloadSubtitleViewTimer
            interval: 1000
            repeat: false
            onTriggered: root.refreshSubtitleView()
        }
    }
}
