// Switches libVLC's deinterlacing on with a mode, or off, for QML.
#ifndef KOVRA_QMLAVDEINTERLACE_H
#define KOVRA_QMLAVDEINTERLACE_H

#include <QObject>
#include <QString>

#include "vlc_player_core.h"

class QmlAvDeinterlace : public QObject {
    Q_OBJECT

public:
    explicit QmlAvDeinterlace(vlc::player_core& player);

    // One of libVLC's mode names ("blend", "bob", "discard", "linear", ...);
    // libVLC refuses other names.
    Q_INVOKABLE void enable(const QString& mode);
    Q_INVOKABLE void disable();

private:
    vlc::player_core& m_player;
};

#endif  // KOVRA_QMLAVDEINTERLACE_H
