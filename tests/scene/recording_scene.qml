// The program's scene parts from the resources, around a videoPlayer that only
// records what it is asked to play (the real player would start libVLC).
import QtQuick 2.2
import "qrc:/qml"
import "qrc:/qml/component"
import "qrc:/qml/pc"

Rectangle {
    id: root
    width: 1100
    height: 600
    color: "white"

    QtObject {
        id: windows
        property color titleBackground: "#afb6bb"
        property color contentBackground: "#222f3e"
        property color buttonNormal: "#e8e8e8"
        property color buttonHover: "#00a2fb"
        property color buttonPressed: "#1e6eb8"
    }

    DesktopView {
        width: root.width
        height: root.height
    }

    PasswordManager {
        id: passwordManager
    }

    Item {
        id: videoPlayer
        objectName: "videoPlayer"

        property int callCount: 0
        property string lastCall: ""

        function playUrl(fileUrl) {
            lastCall = "playUrl " + fileUrl;
            callCount += 1;
        }

        function playCntvChannel(channelID) {
            lastCall = "playCntvChannel " + channelID;
            callCount += 1;
        }
    }

    MyToast {
        id: toast
    }
}
