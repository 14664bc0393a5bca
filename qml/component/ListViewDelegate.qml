import QtQuick 2.2

// Base of every clickable row: hover and press colours behind the row's own content.
MouseArea {
    id: root

    property alias mouseArea: root

    signal delegateClicked()

    hoverEnabled: true
    onClicked: root.delegateClicked()

    Rectangle {
        id: background
        anchors.fill: parent
        color: "#324151"
    }

    states: [
        State {
            name: "hover"
            when: root.containsMouse && !root.pressed
            PropertyChanges { target: background; color: "#405164" }
        },
        State {
            name: "pressed"
            when: root.pressed
            PropertyChanges { target: background; color: "#303d4c" }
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
