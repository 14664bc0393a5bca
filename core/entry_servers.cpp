// Entry functions of the core's start and of its servers and passwords.
#include <string>

#include "client.h"
#include "core_bridge_state.h"
#include "entry_frame.h"
#include "kovra_core.h"
#include "password_manager.h"
#include "private_folder.h"
#include "server_manager.h"

extern "C" {

void initKovra(const char* dataFolder, const char* tempFolder) {
    using namespace kovra;
    waitForCoreStart();
    const std::string data = entryText(dataFolder);
    const std::string temp = entryText(tempFolder);

    Client& client = GetClientInstance();
    makeMissingFolders(data, 0777);           // failures are left to the open that follows
    client.OpenDatabase(data + "/kovra.db");  // a store that cannot be opened ends the process
    client.SetTemporaryFolder(temp + "/tmp");

    coreBridgeState.serverDelegate.funcItem = sendServerLists;
    coreBridgeState.rootFileManagerDelegate.funcItem = sendRootFileLists;
    coreBridgeState.contentFileManagerDelegate.funcItem = sendContentFileLists;

    ServerManagerStruct& manager = GetServerManager();  // restores the manual servers, silently
    manager.reloadViewDelegate = &coreBridgeState.serverDelegate;
    coreBridgeState.rootFileManager.reloadViewDelegate = &coreBridgeState.rootFileManagerDelegate;
    coreBridgeState.contentFileManager.reloadViewDelegate =
        &coreBridgeState.contentFileManagerDelegate;

    manager.StartUDPListener();  // from here on discovery may report at any time
}

void callbackSignalHandlerAppendManuallyAddedServer(const char* ipAddress, int32_t port) {
    using namespace kovra;
    waitForCoreStart();
    recovering("callback SignalHandler::appendManuallyAddedServer", [&] {
        ServerItemStruct record;
        record.ServerIP = entryText(ipAddress);
        record.ServerPort = port;
        GetServerManager().AppendManuallyAddedServerItem(record);
    });
}

void callbackSignalHandlerRemoveManuallyAddedServer(int32_t index) {
    using namespace kovra;
    waitForCoreStart();
    recovering("callback SignalHandler::removeManuallyAddedServer",
               [&] { GetServerManager().RemoveManuallyAddedServerItemAtIndex(index); });
}

void callbackSignalHandlerSetPasswordForServer(const char* serverID, const char* password) {
    using namespace kovra;
    waitForCoreStart();
    recovering("callback SignalHandler::setPasswordForServer", [&] {
        GetPasswordManager().SetPasswordForServer(entryText(serverID), entryText(password));
    });
}

}  // extern "C"
