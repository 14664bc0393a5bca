import QtQuick 2.2
import QtGraphicalEffects 1.0
import "../../component"

// A row of the left pane: tinted icon and a title that may come from a server.
ListViewDelegate {
    id: row

    property url imageSource: ""
    property string title: ""

    width: parent ? parent.width : 0
    height: 48

    Item {
        id: iconArea
        width: 48
        height: row.height

        Image {
            id: icon
            x: 8
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            source: row.imageSource
            fillMode: Image.PreserveAspectFit
            smooth: true
            visible: false
        }

        Rectangle {
            id: tint
            anchors.fill: icon
            color: row.mouseArea.containsMouse ? windows.buttonHover : "white"
            visible: false
        }

        OpacityMask {
            anchors.fill: icon
            source: tint
            maskSource: icon
            visible: row.imageSource != ""
        }
    }

    Text {
        id: titleText
        anchors.left: iconArea.right
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        // Server and folder names arrive from the network: never rich text.
        textFormat: Text.PlainText
        color: "white"
        wrapMode: Text.Wrap
    }
}
