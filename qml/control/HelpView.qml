import QtQuick 2.2
import QtQuick.Controls 1.2
import "../styles"

Rectangle {
    id: helpView

    color: windows.contentBackground

    Rectangle {
        id: header
        z: 1
        width: parent.width
        height: 40
        color: windows.contentBackground

        Button {
            id: closeButton
            objectName: "closeButton"
            width: 40
            height: 40
            iconSource: "qrc:/qml/icons/close.png"
            style: MTButtonStyle {}
            onClicked: helpView.Stack.view.pop()
        }

        Text {
            anchors.left: closeButton.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Help")
            textFormat: Text.PlainText
            color: "white"
            elide: Text.ElideRight
        }
    }

    ScrollView {
        id: scrollView
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10

        Flickable {
            id: flickable
            contentWidth: width
            contentHeight: helpText.height

            // The English text keeps its newlines; the translation is rich text
            // with <br> breaks, so the format is left to the Text element.
            Text {
                id: helpText
                objectName: "helpText"
                width: flickable.width
                color: "white"
                wrapMode: Text.WordWrap
                text: qsTr("\nWatch videos streamed instantly from your computer on your devices.\n        \n        \nHow to use it?\n\n1. Go to "
                           + Qt.application.domain
                           + ", download and install Kovra Media Server on your computer.\n\n2. Open the server you just installed, add video folder you want to share to your devices.\n\n3. Enjoy the video !\n\n\nFor more details, please visit "
                           + Qt.application.domain + "\n ")
            }
        }
    }
}
