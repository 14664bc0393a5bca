import QtQuick 2.2
import QtQuick.Window 2.2
import QtQuick.Controls 1.2
import QmlAv 0.1
import "../ui"
import "../../styles"

// The player screen: the scene's one player, its picture, and the overlay with the
// header, the control bar and the side panel. Black wherever the picture is not.
Rectangle {
    id: root

    property alias vlcPlayer: vlcPlayer
    property bool isLive: false
    property int retryCount: 5
    property string channelID: ""
    // The height that a close from full screen still has to give the window.
    property real pendingWindowHeight: 0
    property bool pendingHeightRewritten: false
    property int heightBeforeFullScreen: 0
    property int windowWidth: QuickView.width
    property int windowHeight: QuickView.height
    property int windowVisibility: QuickView.visibility

    signal playerFinishedSignal()

    color: "black"
    onWindowWidthChanged: {
        if (pendingWindowHeight > 0)
            applyPendingWindowHeight();
    }
    onWindowHeightChanged: {
        if (pendingWindowHeight > 0)
            applyPendingWindowHeight();
    }
    // Told at once, before the window manager has resized the window.
    onWindowVisibilityChanged: {
        if (windowVisibility === Window.FullScreen)
            heightBeforeFullScreen = QuickView.height;
    }

    function playUrl(fileUrl) {
        // An empty address would open a black screen that never reports an error.
        if (!fileUrl) {
            showPlaybackFailure();
            return;
        }
        root.visible = true;
        root.pendingWindowHeight = 0;
        vlcPlayer.mrl = fileUrl;
        root.isLive = false;
        playControllPanel.visible = false;
        controllerView.refreshView();
    }

    function playCntvChannel(channelID) {
        root.visible = true;
        root.pendingWindowHeight = 0;
        root.isLive = true;
        root.retryCount = 5;
        root.channelID = channelID;
        retryPlaybackCntv();
    }

    function retryPlaybackCntv() {
        if (root.retryCount < 0) {
            showPlaybackFailure();
            return;
        }
        root.retryCount -= 1;
        console.log(root.channelID);
        var address = hlsAddress(SignalHandler.getChannelPlaybackInfo(root.channelID));
        // A lookup blocks the window for up to its time-out, so a lookup without an
        // address ends the attempt here instead of asking again.
        if (address === "") {
            showPlaybackFailure();
            return;
        }
        vlcPlayer.mrl = address;
    }

    // The first "hls" address of a live lookup's reply, or "".
    function hlsAddress(replyText) {
        var reply = null;
        try {
            reply = JSON.parse(replyText);
        } catch (e) {
            console.log("live lookup: no usable reply");
            return "";
        }
        if (!reply || !Array.isArray(reply.PlaybackInfo))
            return "";
        for (var i = 0; i < reply.PlaybackInfo.length; ++i) {
            var entry = reply.PlaybackInfo[i];
            if (entry && entry.UrlType === "hls" && typeof entry.Url === "string" && entry.Url !== "")
                return entry.Url;
        }
        return "";
    }

    function showPlaybackFailure() {
        toast.showToast(qsTr("Can't play this video! "));
    }

    function playerStateChanged(state) {
        if (state !== AvPlayer.Error)
            return;
        // A closed screen plays nothing on: a late error starts no lookup.
        if (!root.visible)
            return;
        if (root.isLive)
            retryPlaybackCntv();
        else
            showPlaybackFailure();
    }

    function stopPlayingMedia() {
        vlcPlayer.stop();
        root.playerFinishedSignal();
        if (QuickView.visibility === Window.FullScreen) {
            QuickView.visibility = Window.Windowed;
            if (vlcPlayer.hasResizedWindow
                    && root.heightBeforeFullScreen !== Math.floor(vlcPlayer.originalWindowHeight)) {
                root.pendingHeightRewritten = false;
                root.pendingWindowHeight = vlcPlayer.originalWindowHeight;
            }
        }
        if (vlcPlayer.hasResizedWindow) {
            vlcPlayer.hasResizedWindow = false;
            // A maximised window keeps the size the window manager gave it.
            if (QuickView.visibility !== Window.Maximized)
                QuickView.height = vlcPlayer.originalWindowHeight;
        }
        root.visible = false;
    }

    // Leaving full screen, the window manager gives the window its size from
    // before full screen back some time after the height was written; the
    // recorded height is written again over that size, once.
    function applyPendingWindowHeight() {
        if (QuickView.visibility !== Window.Windowed) {
            root.pendingWindowHeight = 0;
            return;
        }
        if (QuickView.width === Screen.width && QuickView.height === Screen.height)
            return;
        if (QuickView.height === Math.floor(root.pendingWindowHeight)) {
            if (root.pendingHeightRewritten)
                root.pendingWindowHeight = 0;
            return;
        }
        root.pendingHeightRewritten = true;
        QuickView.height = root.pendingWindowHeight;
    }

    function fitWindowToPicture() {
        // A Playing event handled after a close belongs to no shown picture:
        // fitting then would resize the folder view and block the next fit.
        if (!root.visible || vlcPlayer.hasResizedWindow)
            return;
        if (QuickView.visibility === Window.FullScreen || QuickView.visibility === Window.Maximized)
            return;
        vlcPlayer.hasResizedWindow = true;
        vlcPlayer.originalWindowHeight = QuickView.height;
        var videoWidth = vlcPlayer.video.width;
        if (videoWidth > 0) {
            var h = vlcPlayer.video.height / videoWidth * QuickView.width;
            // A portrait picture must not push the window, or its frame,
            // past the screen's available area.
            if (h > 20)
                WindowFit.fitHeight(h);
        }
    }

    function toggleFullScreen() {
        if (QuickView.visibility === Window.FullScreen)
            QuickView.visibility = Window.Windowed;
        else
            QuickView.visibility = Window.FullScreen;
    }

    AvPlayer {
        id: vlcPlayer

        property real originalWindowHeight: 0
        property bool hasResizedWindow: false

        // The reported state, not the property: libVLC may have moved on since.
        onStateChanged: root.playerStateChanged(state)
        onMediaPlayerPlaying: {
            root.fitWindowToPicture();
            playControllPanel.refreshView();
        }
        onMediaPlayerEndReached: root.stopPlayingMedia()
    }

    AvVideoSurface {
        id: surface
        anchors.fill: parent
        source: vlcPlayer

        MouseArea {
            id: mouseArea

            function showControllView() {
                root.state = "showPlayControl";
                if (!playControlView.showingControlPanel)
                    hideControllViewTimer.restart();
            }

            anchors.fill: parent
            hoverEnabled: true
            onPositionChanged: showControllView()
            onClicked: {
                if (clickTimer.running) {
                    clickTimer.stop();
                    root.toggleFullScreen();
                } else {
                    clickTimer.restart();
                }
            }

            Timer {
                id: clickTimer
                interval: 350
                repeat: false
                onTriggered: mouseArea.showControllView()
            }
        }
    }

    Item {
        id: playControlView

        property bool containsMouse: false
        property bool showingControlPanel: playControllPanel.visible

        function shouldHidePlayControlView() {
            if (containsMouse || showingControlPanel)
                hideControllViewTimer.stop();
            else
                hideControllViewTimer.restart();
        }

        anchors.fill: parent
        visible: root.state === "showPlayControl"
        onContainsMouseChanged: shouldHidePlayControlView()
        onShowingControlPanelChanged: shouldHidePlayControlView()

        PlayControlPanel {
            id: playControllPanel
            height: Math.min(root.height - 46 - controllerView.height - 20, 600)
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.bottom: controllerView.top
            anchors.bottomMargin: 10
            playerItem: vlcPlayer
            visible: false
            z: 10
        }

        MouseArea {
            id: controllerViewHeader
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 46
            hoverEnabled: true
            onEntered: playControlView.containsMouse = true
            onExited: playControlView.containsMouse = false

            Rectangle {
                anchors.fill: parent
                color: "#28384b"
                opacity: 0.9
            }

            Button {
                id: closeButton
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 30
                iconSource: "qrc:/qml/icons/close.png"
                style: MTButtonStyle {}
                onClicked: root.stopPlayingMedia()
            }
        }

        VPControllerBottom {
            id: controllerView
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            playerItem: vlcPlayer
            hoverEnabled: true
            onEntered: playControlView.containsMouse = true
            onExited: playControlView.containsMouse = false
        }
    }

    BusyIndicator {
        id: busyIndicator
        anchors.centerIn: parent
        z: 888888
        running: vlcPlayer.state === AvPlayer.Buffering || vlcPlayer.state === AvPlayer.Opening
    }

    Timer {
        id: hideControllViewTimer
        interval: 2000
        repeat: false
        onTriggered: root.state = ""
    }

    states: [
        State {
            name: "showPlayControl"
        }
    ]
}
