import QtQuick 2.2
import QtQuick.Window 2.1
import QtQuick.Controls 1.2
import "./deviceListView"
import "../styles"

// The server list: discovered and manually added servers, live TV and help.
Rectangle {
    id: deviceListView

    signal openDevice(string serverID, string ipAddress, int port, string deviceName)
    signal showHelp()
    signal showLiveBroadcast()

    function iconForSystemType(systemType) {
        if (systemType === "osx")
            return "qrc:/qml/icons/osx.png";
        if (systemType === "windows")
            return "qrc:/qml/icons/windows.png";
        if (systemType === "linux")
            return "qrc:/qml/icons/linux.png";
        return "";
    }

    // A whole decimal number from 1 to 65535, else -1.
    function portFromText(text) {
        var trimmed = text.trim();
        if (!/^[0-9]{1,5}$/.test(trimmed))
            return -1;
        var port = parseInt(trimmed, 10);
        return port >= 1 && port <= 65535 ? port : -1;
    }

    color: windows.contentBackground

    Rectangle {
        id: header
        z: 1
        width: parent.width
        height: 40
        color: windows.contentBackground

        Text {
            anchors.centerIn: parent
            text: qsTr("Kovra Player")
            color: "white"
            font.pixelSize: 18
        }

        Button {
            objectName: "addDeviceButton"
            anchors.right: parent.right
            width: 40
            height: 40
            iconSource: "qrc:/qml/icons/add.png"
            style: MTButtonStyle {}
            onClicked: addDeviceDialog.show()
        }
    }

    ScrollView {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Flickable {
            id: flickable
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: column.height

            Column {
                id: column
                width: flickable.width
                spacing: 1

                DeviceListViewSectionHeader {
                    title: qsTr("Local Share")
                }

                Repeater {
                    id: deviceListRepeater
                    objectName: "deviceListRepeater"
                    model: discoveredServers

                    DeviceListViewDelegate {
                        imageSource: deviceListView.iconForSystemType(model.systemType)
                        title: model.displayName
                        onDelegateClicked: deviceListView.openDevice(model.serverID, model.ip,
                                                                     model.port, model.displayName)
                    }
                }

                Repeater {
                    id: manuallyAddedServerRepeater
                    objectName: "manuallyAddedServerRepeater"
                    model: manuallyAddedServers

                    DeviceListViewDelegate {
                        id: manualRow
                        imageSource: "qrc:/qml/icons/unknownDevice.png"
                        title: model.ip
                        onDelegateClicked: deviceListView.openDevice(model.serverID, model.ip,
                                                                     model.port, model.ip)

                        Button {
                            id: removeButton
                            objectName: "removeButton"
                            anchors.right: parent.right
                            width: 40
                            height: parent.height
                            iconSource: "qrc:/qml/icons/remove.png"
                            style: MTButtonStyle {}
                            visible: manualRow.mouseArea.containsMouse || hovered
                            onClicked: SignalHandler.removeManuallyAddedServer(index)
                        }
                    }
                }

                DeviceListViewSectionHeader {
                    title: qsTr("Online Services")
                }

                DeviceListViewDelegate {
                    objectName: "liveBroadcastRow"
                    imageSource: "qrc:/qml/icons/Satellite Sending Signal.png"
                    title: qsTr("Live Broadcast")
                    onDelegateClicked: deviceListView.showLiveBroadcast()
                }

                DeviceListViewSectionHeader {
                    title: qsTr("Others")
                }

                DeviceListViewDelegate {
                    objectName: "helpRow"
                    imageSource: "qrc:/qml/icons/help.png"
                    title: qsTr("Help")
                    onDelegateClicked: deviceListView.showHelp()
                }
            }
        }
    }

    // The rows of the latest report. Updated in place, so that a report in
    // which one name changed costs one row's update, not a rebuild of all.
    ListModel {
        id: discoveredServers
    }

    ListModel {
        id: manuallyAddedServers
    }

    // The records that each model shows, as last reported: compared with the
    // next report instead of reading the models back.
    property var shownDiscovered: []
    property var shownManuallyAdded: []

    // Role values of one type each: a ListModel role keeps the type of its
    // first value.
    function textOf(value) {
        return value === undefined || value === null ? "" : String(value);
    }

    function portOf(value) {
        var port = Number(value);
        return isFinite(port) ? port : 0;
    }

    // Brings `model` from the records `shown` to `records` (null: none),
    // writing only the roles whose value changed; returns the records now shown.
    function updateRows(model, shown, records) {
        if (!Array.isArray(records))
            records = [];
        for (var i = 0; i < records.length; ++i) {
            var r = records[i] || {};
            if (i >= shown.length) {
                model.append({
                    "serverID": textOf(r.id),
                    "displayName": textOf(r.displayName),
                    "systemType": textOf(r.systemType),
                    "ip": textOf(r.ip),
                    "port": portOf(r.port)
                });
                continue;
            }
            var old = shown[i] || {};
            if (r.id !== old.id)
                model.setProperty(i, "serverID", textOf(r.id));
            if (r.displayName !== old.displayName)
                model.setProperty(i, "displayName", textOf(r.displayName));
            if (r.systemType !== old.systemType)
                model.setProperty(i, "systemType", textOf(r.systemType));
            if (r.ip !== old.ip)
                model.setProperty(i, "ip", textOf(r.ip));
            if (r.port !== old.port)
                model.setProperty(i, "port", portOf(r.port));
        }
        if (shown.length > records.length)
            model.remove(records.length, shown.length - records.length);
        return records;
    }

    Connections {
        target: SignalHandler
        function onRefreshServerList(serverListJson, manuallyAddedServerListJson) {
            // A text that is not JSON throws: that group and the next keep their rows.
            shownDiscovered = updateRows(discoveredServers, shownDiscovered,
                                         JSON.parse(serverListJson));
            shownManuallyAdded = updateRows(manuallyAddedServers, shownManuallyAdded,
                                            JSON.parse(manuallyAddedServerListJson));
        }
    }

    Window {
        id: addDeviceDialog
        objectName: "addDeviceDialog"
        title: qsTr("Add Device")
        modality: Qt.ApplicationModal
        flags: Qt.Dialog
        width: 400
        height: 140
        visible: false

        function clearFields() {
            addressField.text = "";
            portField.text = "";
        }

        Column {
            anchors.fill: parent
            anchors.topMargin: 10

            Item {
                width: parent.width
                height: 40

                Label {
                    id: addressLabel
                    x: 15
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("IP Address")
                }

                TextField {
                    id: addressField
                    objectName: "addressField"
                    anchors.left: addressLabel.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Item {
                width: parent.width
                height: 40

                Label {
                    id: portLabel
                    x: 15
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Server Port")
                }

                TextField {
                    id: portField
                    objectName: "portField"
                    anchors.left: portLabel.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                    text: "25379"
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                spacing: 10

                Button {
                    objectName: "saveButton"
                    text: qsTr("Save")
                    onClicked: {
                        // Only a real address and port are stored; anything else keeps
                        // the window open with its texts, as empty fields do.
                        var address = addressField.text.trim();
                        var port = deviceListView.portFromText(portField.text);
                        if (address === "" || port < 0)
                            return;
                        SignalHandler.appendManuallyAddedServer(address, port);
                        addDeviceDialog.clearFields();
                        addDeviceDialog.hide();
                    }
                }

                Button {
                    objectName: "cancelButton"
                    text: qsTr("Cancel")
                    onClicked: {
                        addDeviceDialog.clearFields();
                        addDeviceDialog.hide();
                    }
                }
            }
        }
    }
}
