#include "PendingReport.h"

#include <utility>

namespace {

// Null stays null, so the scene sees the same QString as for a report made
// on its own thread.
QByteArray copyBytes(const char* text) { return text ? QByteArray(text) : QByteArray(); }

}  // namespace

bool PendingReport::replace(uint64_t number, const char* first, const char* second) {
    // Copied before the lock is taken: the GUI thread never waits for a copy.
    QByteArray newFirst = copyBytes(first);
    QByteArray newSecond = copyBytes(second);
    std::lock_guard<std::mutex> guard(lock);
    if (number <= emittedNumber || (waiting && number <= waitingNumber)) return false;
    // The replaced texts are freed by the swap's temporaries after the lock is released.
    std::swap(firstText, newFirst);
    std::swap(secondText, newSecond);
    waitingNumber = number;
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
        emittedNumber = waitingNumber;
        std::swap(firstBytes, firstText);
        std::swap(secondBytes, secondText);
    }
    first = QString::fromUtf8(firstBytes);
    second = QString::fromUtf8(secondBytes);
    return true;
}

bool PendingReport::emitting(uint64_t number) {
    QByteArray firstBytes, secondBytes;
    std::lock_guard<std::mutex> guard(lock);
    if (number <= emittedNumber) return false;
    emittedNumber = number;
    if (waiting && waitingNumber <= number) {
        waiting = false;
        std::swap(firstBytes, firstText);
        std::swap(secondBytes, secondText);
    }
    return true;
}
