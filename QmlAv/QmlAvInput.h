// The playing input of a player for QML: length, frame rate, video output,
// state, position, time, rate, titles and chapters, read from and written to
// libVLC at once. No value is kept here and nothing is signalled.
#ifndef KOVRA_QMLAVINPUT_H
#define KOVRA_QMLAVINPUT_H

#include <QObject>

#include "vlc_player_core.h"

class QmlAvInput : public QObject {
    Q_OBJECT
    Q_PROPERTY(double length READ length)
    Q_PROPERTY(double fps READ fps)
    Q_PROPERTY(bool hasVout READ hasVout)
    Q_PROPERTY(uint state READ state)
    Q_PROPERTY(double position READ position WRITE setPosition)
    Q_PROPERTY(double time READ time WRITE setTime)
    Q_PROPERTY(double rate READ rate WRITE setRate)
    Q_PROPERTY(uint titleCount READ titleCount)
    Q_PROPERTY(int title READ title WRITE setTitle)
    Q_PROPERTY(uint chapterCount READ chapterCount)
    Q_PROPERTY(int chapter READ chapter WRITE setChapter)

public:
    explicit QmlAvInput(vlc::player_core& player);

    // Milliseconds.
    double length() const;
    double fps() const;
    bool hasVout() const;
    // libVLC's state, numbered as the player's State.
    uint state() const;
    // 0 to 1. NaN, infinite and out-of-range writes are ignored.
    double position() const;
    void setPosition(double position);
    // Milliseconds, truncated toward zero. NaN, infinite and out-of-range
    // writes are ignored.
    double time() const;
    void setTime(double milliseconds);
    // NaN, infinite and out-of-range writes are ignored.
    double rate() const;
    void setRate(double rate);
    uint titleCount() const;
    int title() const;
    void setTitle(int title);
    uint chapterCount() const;
    int chapter() const;
    void setChapter(int chapter);

    Q_INVOKABLE void prevChapter();
    Q_INVOKABLE void nextChapter();

private:
    libvlc_media_player_t* mediaPlayer() const { return m_player.basic_player().get_mp(); }

    vlc::player_core& m_player;
};

#endif  // KOVRA_QMLAVINPUT_H
