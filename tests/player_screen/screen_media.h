// Locations of the clips the screen's tests play: the shared test media and
// the screen's own (generate_screen_media.sh).
#ifndef KOVRA_TESTS_PLAYER_SCREEN_SCREEN_MEDIA_H
#define KOVRA_TESTS_PLAYER_SCREEN_SCREEN_MEDIA_H

#include <QString>
#include <QUrl>

#include "playback_test_support.h"

namespace kovra::test {

inline QString screenMediaUrl(const QString& name) {
    return QUrl::fromLocalFile(QStringLiteral(KOVRA_PLAYER_SCREEN_MEDIA_DIR "/") + name)
        .toString(QUrl::FullyEncoded);
}

}  // namespace kovra::test

#endif  // KOVRA_TESTS_PLAYER_SCREEN_SCREEN_MEDIA_H
