import QtQuick 2.2
import QtQuick.Window 2.1
import QtQuick.Layouts 1.1
import QtQuick.Controls 1.2
import QtQuick.Dialogs 1.2
import "./component"
import "./pc"
import "./player/pc"

Rectangle {
    id: root
    visible: true
    width: 1100
    height: 600
    color: "white"

    QtObject {
        id: windows
        objectName: "windows"
        property color titleBackground: "#afb6bb"
        property color contentBackground: "#222f3e"
        property color buttonNormal: "#e8e8e8"
        property color buttonHover: "#00a2fb"
        property color buttonPressed: "#1e6eb8"
    }

    DesktopView {
        id: desktopView
        objectName: "desktopView"
        width: root.width
        height: root.height
        // Wholly covered while the player shows: not drawing it under every
        // video frame saves the software renderer a window's worth of work.
        visible: !videoPlayer.visible
    }

    PasswordManager {
        id: passwordManager
        objectName: "passwordManager"
    }

    VideoPlayer {
        id: videoPlayer
        objectName: "videoPlayer"
        visible: false
        z: 99999
        anchors.fill: parent
    }

    MyToast {
        id: toast
        objectName: "toast"
        z: 999999
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: height
    }
}
