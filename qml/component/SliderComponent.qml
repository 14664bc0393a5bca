import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2

// A labelled slider row from 0 to 2 in steps of 0.05.
ListViewDelegate {
    id: root

    property alias text: label.text

    signal valueChanged(real newValue)

    function setValue(newValue) {
        slider.value = newValue;
    }

    width: 100
    height: 24

    Text {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 68
        color: "white"
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }

    Slider {
        id: slider
        anchors.left: label.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        minimumValue: 0
        maximumValue: 2.0
        stepSize: 0.05
        value: 0
        onValueChanged: root.valueChanged(value)

        style: SliderStyle {
            groove: Rectangle {
                implicitWidth: control.width
                implicitHeight: 2
                color: "#00a2fb"
            }
        }
    }
}
