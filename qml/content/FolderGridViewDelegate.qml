import QtQuick 2.2

// A folder tile; ContentView opens the folder on a click.
MouseArea {
    id: tile

    property string name: ""

    width: 280
    height: 80

    Image {
        id: icon
        width: 60
        height: 60
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/qml/icons/folder.png"
        smooth: true
        visible: false
    }

    // The icon's alpha over the gradient in one pass, as the file tiles do.
    ShaderEffect {
        anchors.fill: icon
        property variant source: icon
        property color topColor: "#84abcc"
        property color bottomColor: "#659eb4"
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp vec4 topColor;
            uniform lowp vec4 bottomColor;
            uniform lowp float qt_Opacity;
            void main() {
                gl_FragColor = mix(topColor, bottomColor, qt_TexCoord0.y)
                        * texture2D(source, qt_TexCoord0).a * qt_Opacity;
            }"
    }

    Text {
        anchors.left: icon.right
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        text: tile.name
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
