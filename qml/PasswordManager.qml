import QtQuick 2.2
import QtQuick.Window 2.1
import QtQuick.Controls 1.2

// The gate in front of every request to a media server: checks the stored
// password, asks for a new one on 401 and retries the request with it.
Item {
    id: passwordManager

    function safeRequest(serverID, ipAddress, port, callback) {
        var code = SignalHandler.checkServerPassword(serverID, ipAddress, port);
        if (code === 401) {
            passwordDialog.callbackFunction = function() {
                passwordManager.safeRequest(serverID, ipAddress, port, callback);
            };
            passwordDialog.serverID = serverID;
            passwordDialog.show();
            return;
        }
        if (code === 200) {
            callback();
            return;
        }
        console.log("safe request error: " + code);
    }

    Window {
        id: passwordDialog
        objectName: "passwordDialog"

        property string serverID: ""
        property var callbackFunction: null
        property string passwordString: ""

        function savePassword() {
            // The password lives in this property only for the store call.
            var password = passwordString;
            passwordString = "";
            SignalHandler.setPasswordForServer(serverID, password);
            if (callbackFunction)
                callbackFunction();
        }

        function clear() {
            passwordField.text = "";
            passwordDialog.hide();
        }

        title: qsTr("Enter Password")
        width: 400
        height: 100
        visible: false

        // However the window goes away (also by its title bar), the typed
        // password does not stay behind in it.
        onVisibleChanged: {
            if (!visible) {
                passwordField.text = "";
                passwordString = "";
            }
        }

        Column {
            anchors.fill: parent
            anchors.topMargin: 10

            Item {
                width: parent.width
                height: 40

                Label {
                    id: passwordLabel
                    x: 15
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Password")
                }

                TextField {
                    id: passwordField
                    objectName: "passwordField"
                    anchors.left: passwordLabel.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                    echoMode: TextInput.Password
                }
            }

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 20
                spacing: 10

                Button {
                    objectName: "passwordSaveButton"
                    text: qsTr("Save")
                    onClicked: {
                        var typed = passwordField.text;
                        passwordDialog.clear();
                        passwordDialog.passwordString = typed;
                        passwordDialog.savePassword();
                    }
                }

                Button {
                    objectName: "passwordCancelButton"
                    text: qsTr("Cancel")
                    onClicked: passwordDialog.clear()
                }
            }
        }
    }
}
