import QtQuick 2.2
import "../../component"

ListViewDelegate {
    id: row

    property string title: ""

    width: parent ? parent.width : 0
    height: 30

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        color: "white"
        wrapMode: Text.Wrap
    }
}
