// Release versions as the update manifest and the application write them:
// "major.minor.patch". Kept apart from the checker so tests reach it directly.
#pragma once

#include <QString>

namespace kovra::updater {

// True when `candidate` is a later release than `current`. Both are read part
// by part at the points; each part counts by its leading decimal digits (none
// gives 0), a missing part counts as 0 and parts after the third are ignored.
// Parts are compared as whole numbers of any length, so 1.1000.0 stays below
// 2.0.0 and no part can overflow.
bool isNewerVersion(const QString& candidate, const QString& current);

}  // namespace kovra::updater
