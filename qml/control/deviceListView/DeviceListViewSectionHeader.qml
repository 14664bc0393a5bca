import QtQuick 2.2

Rectangle {
    property string title: ""

    width: parent ? parent.width : 0
    height: 22
    color: "#262626"

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: parent.title
        textFormat: Text.PlainText
        color: "white"
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
