// The newest report of a list made off the GUI thread, waiting to be emitted
// there. A storm of announcements makes server-list reports far faster than
// the scene can take them; each carries the whole lists, so only the newest
// matters: a newer report replaces the waiting one, and at most one delivery
// is posted at a time. Nothing here grows with the number of reports.
#ifndef KOVRA_PENDINGREPORT_H
#define KOVRA_PENDINGREPORT_H

#include <QByteArray>
#include <QString>
#include <mutex>

class PendingReport {
public:
    // Any thread. Copies both texts (UTF-8; null stays null) over the waiting
    // report. True when no delivery is posted yet: the caller posts one.
    bool replace(const char* first, const char* second);

    // GUI thread, in the posted delivery: the waiting report as QStrings,
    // if there is one; the next replace posts again.
    bool take(QString& first, QString& second);

    // GUI thread: forgets the waiting report, which a report made there
    // since has made stale. A posted delivery then finds nothing.
    void drop();

private:
    std::mutex lock;
    QByteArray firstText, secondText;  // -- guarded by lock
    bool waiting = false;              // -- guarded by lock
    bool posted = false;               // -- guarded by lock
};

#endif  // KOVRA_PENDINGREPORT_H
