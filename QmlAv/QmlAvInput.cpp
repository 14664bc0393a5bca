/*
 * Maps each QML input property to the player's playback, video or media player calls.
 * Double-valued writes are narrowed through QmlAvNumbers, and a failed conversion drops the write.
 * Title and chapter calls go straight to the media player and read as 0 counts or -1 indices while
 * there is none.
 */
#include "QmlAvInput.h"

#include <cstdint>

#include "QmlAvNumbers.h"

namespace {

// A negative count from libVLC becomes 0 rather than wrapping to a large uint.
uint nonNegative(int value) { return value < 0 ? 0u : static_cast<uint>(value); }

}  // namespace

QmlAvInput::QmlAvInput(vlc::player_core& player) : QObject(nullptr), m_player(player) {}

double QmlAvInput::length() const { return static_cast<double>(m_player.playback().get_length()); }

double QmlAvInput::fps() const { return m_player.playback().get_fps(); }

bool QmlAvInput::hasVout() const { return m_player.video().has_vout(); }

uint QmlAvInput::state() const { return static_cast<uint>(m_player.basic_player().get_state()); }

double QmlAvInput::position() const { return m_player.playback().get_position(); }

void QmlAvInput::setPosition(double position) {
    // Also false for NaN, so only numbers from 0 to 1 get through.
    if (!(position >= 0.0 && position <= 1.0)) return;
    float value = 0.0f;
    // The range check above and this conversion must both pass; otherwise libVLC's position stays
    // as it was.
    if (QmlAvNumbers::toFloat(position, &value)) m_player.playback().set_position(value);
}

double QmlAvInput::time() const { return static_cast<double>(m_player.playback().get_time()); }

void QmlAvInput::setTime(double milliseconds) {
    int64_t value = 0;
    // There is no range check beyond the conversion itself; a value that fails it leaves libVLC's
    // time unchanged.
    if (QmlAvNumbers::toInt64(milliseconds, &value)) m_player.playback().set_time(value);
}

double QmlAvInput::rate() const { return m_player.playback().get_rate(); }

void QmlAvInput::setRate(double rate) {
    float value = 0.0f;
    // Only the float conversion gates the rate, so zero or negative rates are passed on as they
    // are.
    if (QmlAvNumbers::toFloat(rate, &value)) m_player.playback().set_rate(value);
}

uint QmlAvInput::titleCount() const {
    libvlc_media_player_t* mp = mediaPlayer();
    return mp ? nonNegative(libvlc_media_player_get_title_count(mp)) : 0u;
}

int QmlAvInput::title() const {
    libvlc_media_player_t* mp = mediaPlayer();
    return mp ? libvlc_media_player_get_title(mp) : -1;
}

void QmlAvInput::setTitle(int title) {
    // Title and chapter writes pass any int, negative ones included, to libVLC unchecked.
    if (libvlc_media_player_t* mp = mediaPlayer()) libvlc_media_player_set_title(mp, title);
}

uint QmlAvInput::chapterCount() const {
    libvlc_media_player_t* mp = mediaPlayer();
    return mp ? nonNegative(libvlc_media_player_get_chapter_count(mp)) : 0u;
}

int QmlAvInput::chapter() const {
    libvlc_media_player_t* mp = mediaPlayer();
    return mp ? libvlc_media_player_get_chapter(mp) : -1;
}

void QmlAvInput::setChapter(int chapter) {
    if (libvlc_media_player_t* mp = mediaPlayer()) libvlc_media_player_set_chapter(mp, chapter);
}

// Both chapter steps do nothing without a media player.
void QmlAvInput::prevChapter() {
    if (libvlc_media_player_t* mp = mediaPlayer()) libvlc_media_player_previous_chapter(mp);
}

void QmlAvInput::nextChapter() {
    if (libvlc_media_player_t* mp = mediaPlayer()) libvlc_media_player_next_chapter(mp);
}
