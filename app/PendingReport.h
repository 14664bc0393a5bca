// The newest server-list report, waiting to be emitted on the GUI thread, and
// the number of the last one emitted there. A storm of announcements makes
// reports far faster than the scene can take them; each carries the whole
// lists, so only the newest matters: a newer report replaces the waiting one,
// an older one than the waiting or the last emitted is dropped, and at most
// one delivery is posted at a time. Reports are numbered by the core in the
// order it built their lists. Nothing here grows with the number of reports.
#ifndef KOVRA_PENDINGREPORT_H
#define KOVRA_PENDINGREPORT_H

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>

class PendingReport {
public:
    // Any thread. Copies both texts (UTF-8; null stays null) over the waiting
    // report, unless that or the last emitted one is newer. True when no
    // delivery is posted yet: the caller posts one.
    bool replace(uint64_t number, const char* first, const char* second);

    // GUI thread, in the posted delivery: the waiting report as QStrings,
    // if there is one, now counted as emitted; the next replace posts again.
    bool take(QString& first, QString& second);

    // GUI thread, for a report it emits itself: false when a newer one has
    // been emitted already (this one is stale). Otherwise counts it as
    // emitted and forgets a waiting report that is older.
    bool emitting(uint64_t number);

private:
    std::mutex lock;
    QByteArray firstText, secondText;  // -- guarded by lock
    uint64_t waitingNumber = 0;        // -- guarded by lock
    uint64_t emittedNumber = 0;        // -- guarded by lock
    bool waiting = false;              // -- guarded by lock
    bool posted = false;               // -- guarded by lock
};

#endif  // KOVRA_PENDINGREPORT_H
