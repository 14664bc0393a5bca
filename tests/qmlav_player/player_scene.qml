// The player screen reduced to what the render tests need: one player shown
// by one surface with the default fill mode over a magenta background, so
// that "nothing drawn" differs from black. The test writes player.mrl as the
// scene does.
import QtQuick 2.0
import QmlAv 0.1

Rectangle {
    width: 640
    height: 360
    color: "magenta"

    property alias player: player
    property alias surface: surface

    AvPlayer {
        id: player
    }

    AvVideoSurface {
        id: surface
        anchors.fill: parent
        source: player
    }
}
