import QtQuick 2.2

// The breadcrumb bar: one arrow-shaped crumb per folder level.
ListView {
    id: navigationBar

    property color backgroundColor: "#bdc3c7"
    property color hightLightColor: "#ecf0f1"
    property color pressedColor: "#95a5a6"

    signal itemCliecked(int index)

    // Scrolls to the end of the last crumb's arrow. positionViewAtEnd alone
    // falls short: it measures the bar by the crumbs made so far (after a
    // folder opens, the first ones, which are narrower) and stops at the
    // crumb's body. Once it has made the last crumbs the bar's length is
    // known, and the arrow point lies in the right margin.
    function showLastCrumb() {
        positionViewAtEnd();
        contentX = Math.max(originX, originX + contentWidth + rightMargin - width);
    }

    orientation: ListView.Horizontal
    clip: true
    // Room for the last crumb's arrow point, which lies past its item.
    rightMargin: height / 2
    onWidthChanged: showLastCrumb()

    Rectangle {
        parent: navigationBar
        anchors.fill: parent
        z: -1
        color: navigationBar.backgroundColor
    }

    Rectangle {
        parent: navigationBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        z: 1
        color: "#34495e"
    }

    delegate: Item {
        id: crumb

        width: Math.min(120, crumbText.implicitWidth) + (index === 0 ? 10 : 20)
        height: navigationBar.height
        z: -index

        Rectangle {
            id: arrow
            objectName: "crumbArrow"
            width: crumb.height / Math.SQRT2
            height: width
            x: crumb.width - width / 2
            anchors.verticalCenter: parent.verticalCenter
            rotation: 45
            color: navigationBar.backgroundColor
            border.width: 1
            border.color: "#34495e"

            MouseArea {
                id: arrowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: navigationBar.itemCliecked(index)
            }
        }

        Rectangle {
            id: body
            anchors.fill: parent
            color: navigationBar.backgroundColor

            MouseArea {
                id: bodyArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: navigationBar.itemCliecked(index)
            }
        }

        Text {
            id: crumbText
            objectName: "crumbText"
            x: index === 0 ? 5 : 18
            width: 120
            anchors.verticalCenter: parent.verticalCenter
            text: displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }

        states: [
            State {
                name: "hover"
                when: (bodyArea.containsMouse || arrowArea.containsMouse)
                      && !(bodyArea.pressed || arrowArea.pressed)
                PropertyChanges { target: body; color: navigationBar.hightLightColor }
                PropertyChanges { target: arrow; color: navigationBar.hightLightColor }
            },
            State {
                name: "pressed"
                when: bodyArea.pressed || arrowArea.pressed
                PropertyChanges { target: body; color: navigationBar.pressedColor }
                PropertyChanges { target: arrow; color: navigationBar.pressedColor }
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
