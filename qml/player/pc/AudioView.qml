import QtQuick 2.2
import QtQuick.Controls 1.2
import "../../component"

// The audio tracks of the playing media; the mark shows the current one.
ScrollView {
    id: root

    property int currentIndex: 0
    property ListModel dataListModel: ListModel {}
    property var playerItem: null

    signal delegateClicked(int index)

    function refreshAudioView() {
        dataListModel.clear();
        if (!playerItem)
            return;
        var count = playerItem.audio.count;
        if (count > 0) {
            for (var i = 0; i < count; ++i)
                dataListModel.append({ "itemName": playerItem.audio.description(i) });
            currentIndex = playerItem.audio.track;
        }
    }

    onVisibleChanged: {
        if (visible)
            refreshAudioView();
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
        }
    }
}
