import QtQuick 2.2
import QtQuick.Window 2.1
import QtQuick.Layouts 1.1
import QtQuick.Controls 1.2
import "../../styles"

// The player's control bar: transport, volume, side panel and full screen buttons
// above a line with the elapsed time, the position and the total time.
MouseArea {
    id: root

    property var playerItem: null
    // Follows the player's length; the total time is written when it changes.
    property real playerLength: playerItem ? playerItem.length : 0

    function refreshView() {
        playControlPanelButton.checked = false;
    }

    function getTimeStringForHuman(millisecond) {
        var s = millisecond / 1000;
        var hh = Math.floor(s / 3600);
        var mm = Math.floor(s / 60) % 60;
        var ss = Math.floor(s) % 60;
        var twoDigits = function (n) { return n < 10 ? "0" + n : "" + n; };
        if (hh !== 0)
            return twoDigits(hh) + ":" + twoDigits(mm) + ":" + twoDigits(ss);
        return mm + ":" + twoDigits(ss);
    }

    function refresh() {
        if (!playerItem)
            return;
        currentTimeLabel.text = getTimeStringForHuman(playerItem.time);
        if (!progressSlider.pressed)
            progressSlider.value = playerItem.position;
        if (!volumnSlider.pressed)
            volumnSlider.value = playerItem.volume / 100;
    }

    height: content.height
    onPlayerLengthChanged: totalTimeLabel.text = getTimeStringForHuman(playerItem.length)

    Rectangle {
        anchors.fill: parent
        color: "#28384b"
        opacity: 0.9
    }

    // Runs exactly while the bar is on screen. Its first refresh comes at
    // once: until then the bar would show the values it had when it was last
    // seen, perhaps of another file.
    Timer {
        id: refreshTimer
        interval: 1000
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: root.refresh()
    }

    // A new media on a visible bar: its values, not the last one's.
    Connections {
        target: root.playerItem
        function onMediaPlayerMediaChanged() {
            if (root.visible)
                refreshTimer.restart();
        }
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 50
        anchors.rightMargin: 50
        height: 70

        Item {
            id: upperRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 40

            Row {
                anchors.centerIn: parent

                Button {
                    id: previousButton
                    width: 40
                    height: 40
                    iconSource: "qrc:/qml/icons/previous.png"
                    style: MTButtonStyle {}
                    onClicked: playerItem.playlist.prev()
                }

                Button {
                    id: playButton
                    width: 40
                    height: 40
                    // The player's own state: a pause carried into the next media
                    // must not leave a stale icon.
                    iconSource: playerItem && playerItem.playing ? "qrc:/qml/icons/pause.png"
                                                                 : "qrc:/qml/icons/play.png"
                    style: MTButtonStyle {}
                    onClicked: {
                        if (playerItem.playing)
                            playerItem.pause();
                        else
                            playerItem.play();
                    }
                }

                Button {
                    id: nextButton
                    width: 40
                    height: 40
                    iconSource: "qrc:/qml/icons/next.png"
                    style: MTButtonStyle {}
                    onClicked: playerItem.playlist.next()
                }
            }

            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                Button {
                    id: playControlPanelButton
                    width: 48
                    height: 48
                    checkable: true
                    checked: playControllPanel.visible
                    iconSource: "qrc:/qml/icons/settings.png"
                    style: MTButtonStyle {}
                    onClicked: playControllPanel.visible = !playControllPanel.visible
                }

                Button {
                    id: fullscreenButton
                    width: 48
                    height: 48
                    iconSource: QuickView.visibility === Window.FullScreen ? "qrc:/qml/icons/normalSize.png"
                                                                          : "qrc:/qml/icons/fullscreen.png"
                    style: MTButtonStyle {}
                    onClicked: {
                        if (QuickView.visibility === Window.FullScreen)
                            QuickView.visibility = Window.Windowed;
                        else
                            QuickView.visibility = Window.FullScreen;
                    }
                }
            }

            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter

                Button {
                    id: volumeButton
                    width: 40
                    height: 40
                    iconSource: playerItem && playerItem.audio.mute ? "qrc:/qml/icons/mute.png"
                                                                    : "qrc:/qml/icons/volume.png"
                    style: MTButtonStyle {}
                    onClicked: {
                        if (playerItem.audio.mute)
                            playerItem.unMute();
                        else
                            playerItem.mute();
                    }
                }

                Slider {
                    id: volumnSlider
                    width: 100
                    anchors.verticalCenter: parent.verticalCenter
                    // Rounded: 0.29 * 100 is 28.999..., which the whole-number volume
                    // would otherwise take as 28.
                    onValueChanged: {
                        if (playerItem)
                            playerItem.volume = Math.round(value * 100);
                    }
                }
            }
        }

        RowLayout {
            id: lowerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: upperRow.bottom
            anchors.leftMargin: 3
            anchors.rightMargin: 3
            height: 30
            spacing: 6

            Label {
                id: currentTimeLabel
                Layout.preferredWidth: 30
                color: "white"
                horizontalAlignment: Text.AlignRight
            }

            Slider {
                id: progressSlider
                Layout.fillWidth: true
                updateValueWhileDragging: false
                onPressedChanged: {
                    if (!pressed && playerItem)
                        playerItem.position = value;
                }
            }

            Label {
                id: totalTimeLabel
                Layout.preferredWidth: 30
                color: "white"
            }
        }
    }
}
