import QtQuick 2.2
import QtQuick.Controls 1.2
import "../../component"
import "../../styles"

// Contrast, brightness, saturation and gamma of the picture.
ScrollView {
    id: root

    property var playerItem: null

    function refreshVideoView() {
        if (!playerItem)
            return;
        contrastSlider.setValue(playerItem.video.contrast);
        brightnessSlider.setValue(playerItem.video.brightness);
        saturationSlider.setValue(playerItem.video.saturation);
        gammaSlider.setValue(playerItem.video.gamma);
    }

    Flickable {
        contentWidth: width
        contentHeight: rows.height

        Column {
            id: rows
            width: root.viewport.width
            spacing: 1

            SliderComponent {
                id: contrastSlider
                width: rows.width
                text: qsTr("Contrast")
                onValueChanged: root.playerItem.video.contrast = newValue
            }

            SliderComponent {
                id: brightnessSlider
                width: rows.width
                text: qsTr("Brightness")
                onValueChanged: root.playerItem.video.brightness = newValue
            }

            SliderComponent {
                id: saturationSlider
                width: rows.width
                text: qsTr("Saturation")
                onValueChanged: root.playerItem.video.saturation = newValue
            }

            SliderComponent {
                id: gammaSlider
                width: rows.width
                text: qsTr("Gamma")
                onValueChanged: root.playerItem.video.gamma = newValue
            }

            Item {
                width: rows.width
                height: 40

                Button {
                    id: resetButton
                    width: 60
                    height: 24
                    anchors.centerIn: parent
                    text: qsTr("Reset")
                    style: MTButtonTextStyle {}
                    onClicked: {
                        contrastSlider.setValue(1.0);
                        brightnessSlider.setValue(1.0);
                        saturationSlider.setValue(1.0);
                        gammaSlider.setValue(1.0);
                    }
                }
            }
        }
    }
}
