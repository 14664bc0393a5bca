// libVLC's logo, a picture drawn over the video, for QML. Each read and write
// goes to the media player's logo option at once. The filter draws only when
// the libVLC instance was started with it.
#ifndef KOVRA_QMLAVLOGO_H
#define KOVRA_QMLAVLOGO_H

#include <QObject>
#include <QString>

#include "vlc_player_core.h"

class QmlAvLogo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString position READ position WRITE setPosition)
    Q_PROPERTY(uint opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(uint delay READ delay WRITE setDelay)
    Q_PROPERTY(int repeat READ repeat WRITE setRepeat)
    Q_PROPERTY(uint x READ x WRITE setX)
    Q_PROPERTY(uint y READ y WRITE setY)

public:
    explicit QmlAvLogo(vlc::playlist_player_core& player);

    Q_INVOKABLE void enable();
    Q_INVOKABLE void disable();
    // Write-only: libVLC has no call that reads the file back.
    Q_INVOKABLE void file(const QString& file);

    // A name of the overlay position table; a name outside it writes -1.
    QString position() const;
    void setPosition(const QString& position);
    // The uint options carry libVLC's int values bit for bit.
    uint opacity() const;
    void setOpacity(uint opacity);
    uint delay() const;
    void setDelay(uint delay);
    int repeat() const;
    void setRepeat(int repeat);
    uint x() const;
    void setX(uint x);
    uint y() const;
    void setY(uint y);

private:
    int option(unsigned option) const;
    void setOption(unsigned option, int value);

    vlc::playlist_player_core& m_player;
};

#endif  // KOVRA_QMLAVLOGO_H
