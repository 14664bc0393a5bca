#include "PendingReport.h"

#include <utility>

namespace {

// Null stays null, so the scene sees the same QString as for a report made
// on its own thread.
QByteArray copyBytes(const char* text) { return text ? QByteArray(text) : QByteArray(); }

}  // namespace

bool PendingReport::replace(const char* first, const char* second) {
    // Copied before the lock is taken: the GUI thread never waits for a copy.
    QByteArray newFirst = copyBytes(first);
    QByteArray newSecond = copyBytes(second);
    std::lock_guard<std::mutex> guard(lock);
    // The replaced texts are freed by the swap's temporaries after the lock is released.
    std::swap(firstText, newFirst);
    std::swap(secondText, newSecond);
    waiting = true;
    if (posted) return false;
    posted = true;
    return true;
}

bool PendingReport::take(QString& first, QString& second) {
    QByteArray firstBytes, secondBytes;
    {
        std::lock_guard<std::mutex> guard(lock);
        posted = false;
        if (!waiting) return false;
        waiting = false;
        std::swap(firstBytes, firstText);
        std::swap(secondBytes, secondText);
    }
    first = QString::fromUtf8(firstBytes);
    second = QString::fromUtf8(secondBytes);
    return true;
}

void PendingReport::drop() {
    QByteArray firstBytes, secondBytes;
    std::lock_guard<std::mutex> guard(lock);
    waiting = false;
    std::swap(firstBytes, firstText);
    std::swap(secondBytes, secondText);
}
