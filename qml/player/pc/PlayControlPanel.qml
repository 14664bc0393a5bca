import QtQuick 2.2
import QtQuick.Controls 1.2

// The player's side panel: subtitle and audio tracks and the picture settings, one tab each.
MouseArea {
    id: root

    property var playerItem: null

    function refreshView() {
        subtitleView.refreshSubtitleView();
        audioView.refreshAudioView();
        videoView.refreshVideoView();
    }

    function selectTab(index, name) {
        tabBar.tabIndex = index;
        tabTitleItem.text = qsTr(name);
        if (index === 0)
            subtitleView.refreshSubtitleView();
        else if (index === 1)
            audioView.refreshAudioView();
        else
            videoView.refreshVideoView();
    }

    width: 200
    hoverEnabled: true

    Rectangle {
        anchors.fill: parent
        color: windows.contentBackground
        radius: 20
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40

        Text {
            id: tabTitleItem
            anchors.centerIn: parent
            color: "white"
            font.pointSize: 14
            text: qsTr("Subtitle")
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: "black"
        }
    }

    Item {
        id: contentArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: tabBar.top

        SubtitleView {
            id: subtitleView
            anchors.fill: parent
            visible: tabBar.tabIndex === 0
            playerItem: root.playerItem
            onDelegateClicked: {
                subtitleView.currentIndex = index;
                root.playerItem.subtitle.track = index;
            }
        }

        AudioView {
            id: audioView
            anchors.fill: parent
            visible: tabBar.tabIndex === 1
            playerItem: root.playerItem
            onDelegateClicked: {
                audioView.currentIndex = index;
                root.playerItem.audio.track = index;
            }
        }

        VideoControlView {
            id: videoView
            anchors.fill: parent
            visible: tabBar.tabIndex === 2
            playerItem: root.playerItem
        }
    }

    Row {
        id: tabBar

        property int tabIndex: 0

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 1

        Repeater {
            model: ListModel {
                ListElement { name: QT_TR_NOOP("Subtitle") }
                ListElement { name: QT_TR_NOOP("Audio") }
                ListElement { name: QT_TR_NOOP("Video") }
            }

            delegate: Rectangle {
                width: 60
                height: 20
                color: tabBar.tabIndex === index ? windows.buttonHover : windows.titleBackground

                Text {
                    anchors.centerIn: parent
                    color: tabBar.tabIndex === index ? "white" : "black"
                    text: qsTr(name)
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.selectTab(index, name)
                }
            }
        }
    }
}
