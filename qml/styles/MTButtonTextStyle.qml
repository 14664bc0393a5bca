import QtQuick 2.2
import QtQuick.Controls 1.2
import QtQuick.Controls.Styles 1.2

// Text button: blue background following hover, check and press; white centred text.
ButtonStyle {
    background: Rectangle {
        id: background
        color: "#2980b9"

        states: [
            State {
                name: "hover"
                when: (control.hovered && !control.pressed) || (control.checked && !control.pressed)
                PropertyChanges { target: background; color: "#2e8ece" }
            },
            State {
                name: "pressed"
                when: control.pressed
                PropertyChanges { target: background; color: windows.buttonPressed }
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

    label: Text {
        text: control.text
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
