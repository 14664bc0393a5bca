import QtQuick 2.2
import QtQuick.Controls 1.2

// Transient message box; a new message replaces the shown one and restarts its time.
Rectangle {
    id: root

    property bool isShow: false

    function showToast(text) {
        label.text = text;
        isShow = true;
        toastTimer.restart();
    }

    width: label.implicitWidth + 30
    height: label.implicitHeight + 30
    color: "#666666"
    opacity: isShow ? 1 : 0

    Behavior on opacity {
        NumberAnimation { duration: 400 }
    }

    Label {
        id: label
        anchors.fill: parent
        anchors.margins: 15
        color: "white"
        textFormat: Text.PlainText
    }

    Timer {
        id: toastTimer
        interval: 2000
        repeat: false
        onTriggered: root.isShow = false
    }
}
