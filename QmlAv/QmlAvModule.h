// The QML module "QmlAv" 0.1: the player types, the video surface and the
// sub-objects that QML reaches through a player's properties.
#ifndef KOVRA_QMLAVMODULE_H
#define KOVRA_QMLAVMODULE_H

// For the shell, once, on the GUI thread, before a scene imports QmlAv.
// Creates no object and does not start libVLC.
void registerQmlAvModule();

// The registrations themselves.
void registerQmlAvTypes();

#endif  // KOVRA_QMLAVMODULE_H
