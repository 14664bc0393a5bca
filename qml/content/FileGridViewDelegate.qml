import QtQuick 2.2
import QtQuick.Window 2.2

// A file tile: the server's thumbnail, a placeholder until it is ready, the name.
// ContentView makes tiles only near the view; a tile that moves away goes, and
// with it its image and its pending request.
MouseArea {
    id: tile

    property string ipAddress: ""
    property int port: 0
    property string name: ""
    property string fileId: ""

    // The address and the ID come from the network. An address that could
    // change which host or path is asked gets no request; the ID is escaped the
    // way the core escapes it for playback, so URL-safe IDs stay unchanged.
    function hostOf(address) {
        if (address === "")
            return "";
        for (var i = 0; i < address.length; ++i) {
            var c = address.charCodeAt(i);
            if (c <= 0x20 || c === 0x7f || "/?#@".indexOf(address.charAt(i)) >= 0)
                return "";
        }
        var bracketed = address.charAt(0) === "[" && address.charAt(address.length - 1) === "]";
        if (!bracketed && address.indexOf(":") >= 0)
            return "[" + address.replace(/%/g, "%25") + "]";
        return address;
    }

    function pathSegmentEscape(segment) {
        var out = "";
        for (var i = 0; i < segment.length; ++i) {
            var c = segment.charCodeAt(i);
            if (c >= 0x80) {
                // Non-ASCII: its UTF-8 bytes, surrogate pairs taken together.
                var character = segment.charAt(i);
                if (c >= 0xd800 && c <= 0xdbff && i + 1 < segment.length)
                    character += segment.charAt(++i);
                out += encodeURIComponent(character);
            } else if (c <= 0x20 || c === 0x7f || "%?#[]\"<>\\^`{|}".indexOf(segment.charAt(i)) >= 0) {
                out += "%" + (c < 16 ? "0" : "") + c.toString(16).toUpperCase();
            } else {
                out += segment.charAt(i);
            }
        }
        return out;
    }

    function thumbnailAddress(address, port, id) {
        var host = hostOf(address);
        if (host === "")
            return "";
        try {
            return "http://" + host + ":" + port + "/localshare/v1/thumbnails/"
                    + pathSegmentEscape(id);
        } catch (e) {
            return ""; // a lone surrogate has no UTF-8 form
        }
    }

    width: 190
    height: 160

    Item {
        anchors.fill: parent

        Image {
            id: thumbnail
            objectName: "thumbnail"
            width: 190
            height: 118
            fillMode: Image.PreserveAspectCrop
            clip: true
            asynchronous: true
            // Decoded at the size shown, never at the server's.
            sourceSize.width: width * Screen.devicePixelRatio
            sourceSize.height: height * Screen.devicePixelRatio
            source: tile.thumbnailAddress(tile.ipAddress, tile.port, tile.fileId)
        }

        Item {
            id: placeholder
            objectName: "placeholder"
            anchors.fill: thumbnail
            anchors.topMargin: 10
            anchors.leftMargin: 5
            anchors.rightMargin: 5
            visible: thumbnail.status !== Image.Ready

            Image {
                id: placeholderIcon
                anchors.fill: parent
                source: "qrc:/qml/icons/mediaFile.png"
                smooth: true
                visible: false
            }

            // The icon's alpha over the gradient in one pass: no offscreen layer per
            // tile.
            ShaderEffect {
                anchors.fill: parent
                property variant source: placeholderIcon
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
        }

        Text {
            anchors.top: thumbnail.bottom
            anchors.topMargin: 5
            anchors.bottom: parent.bottom
            width: parent.width
            text: tile.name
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
