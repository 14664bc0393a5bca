import QtQuick 2.2

Rectangle {
    width: 1100
    height: 600
    color: "white"
}
