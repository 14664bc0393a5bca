import QtQuick 2.3
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2
import QtGraphicalEffects 1.0

// Icon button: the icon's alpha tinted with the palette's button colours, no background.
ButtonStyle {
    background: Item {}

    label: Item {
        id: labelItem

        Item {
            id: iconArea
            width: Math.max(0, control.width - 18)
            height: width
            anchors.centerIn: parent

            Image {
                id: icon
                anchors.fill: parent
                source: control.iconSource
                smooth: true
                visible: false
            }

            Rectangle {
                id: tint
                anchors.fill: parent
                color: windows.buttonNormal
                visible: false
            }

            OpacityMask {
                anchors.fill: parent
                source: tint
                maskSource: icon
            }
        }

        states: [
            State {
                name: "hover"
                when: (control.hovered && !control.pressed) || (control.checked && !control.pressed)
                PropertyChanges { target: tint; color: windows.buttonHover }
            },
            State {
                name: "pressed"
                when: control.pressed
                PropertyChanges { target: tint; color: windows.buttonPressed }
            }
        ]

        transitions: [
            Transition {
                from: ""
                to: "hover"
                ColorAnimation { duration: 200 }
            },
            Transition {
                from: "hover"
                to: ""
                ColorAnimation { duration: 200 }
            }
        ]
    }
}
