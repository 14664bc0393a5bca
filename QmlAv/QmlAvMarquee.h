// libVLC's marquee, a text drawn over the picture, for QML. Each read and
// write goes to the media player's marquee option at once. The filter draws
// only when the libVLC instance was started with it.
#ifndef KOVRA_QMLAVMARQUEE_H
#define KOVRA_QMLAVMARQUEE_H

#include <QObject>
#include <QString>

#include "vlc_player_core.h"

class QmlAvMarquee : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(uint color READ color WRITE setColor)
    Q_PROPERTY(uint opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(QString position READ position WRITE setPosition)
    Q_PROPERTY(uint refresh READ refresh WRITE setRefresh)
    Q_PROPERTY(uint size READ size WRITE setSize)
    Q_PROPERTY(uint timeout READ timeout WRITE setTimeout)
    Q_PROPERTY(uint x READ x WRITE setX)
    Q_PROPERTY(uint y READ y WRITE setY)

public:
    explicit QmlAvMarquee(vlc::playlist_player_core& player);

    Q_INVOKABLE void enable();
    Q_INVOKABLE void disable();

    QString text() const;
    void setText(const QString& text);
    // The uint options carry libVLC's int values bit for bit.
    uint color() const;
    void setColor(uint color);
    uint opacity() const;
    void setOpacity(uint opacity);
    // A name of the overlay position table; a name outside it writes -1.
    QString position() const;
    void setPosition(const QString& position);
    uint refresh() const;
    void setRefresh(uint refresh);
    uint size() const;
    void setSize(uint size);
    uint timeout() const;
    void setTimeout(uint timeout);
    uint x() const;
    void setX(uint x);
    uint y() const;
    void setY(uint y);

private:
    int option(unsigned option) const;
    void setOption(unsigned option, int value);

    vlc::playlist_player_core& m_player;
};

#endif  // KOVRA_QMLAVMARQUEE_H
