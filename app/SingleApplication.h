// The program's application object, which also keeps the program to one
// running instance per user: the first instance holds a one-byte shared-memory
// marker and listens on a local socket in the user's runtime folder; a later
// start connects to that socket (which wakes the first instance) and ends with
// status 0 inside the constructor.
#ifndef KOVRA_SINGLEAPPLICATION_H
#define KOVRA_SINGLEAPPLICATION_H

#include <QApplication>
#include <QString>

struct SingleApplicationPrivate;

class SingleApplication : public QApplication {
    Q_OBJECT

public:
    // Reads the organisation and application names, which must be set before.
    SingleApplication(int& argc, char** argv);
    ~SingleApplication() override;

    // The marker's name for the current names and user: the organisation name
    // followed by the application name, kept to letters, digits, '_', '-',
    // '.' and blanks, followed by the user ID, so other users never meet it.
    static QString instanceKey();
    // The local socket's path: instanceKey in the per-user runtime folder
    // (0700, the one the core gets for its temporary files), where no other
    // user can take the name first. Empty when there is no such folder.
    static QString serverName();

signals:
    // A later start has connected (once per start, on the GUI thread).
    void showUp();

private slots:
    void slotConnectionEstablished();

private:
    // Creates the marker segment; false when a live one (or one we may not
    // remove) is in the way.
    bool claimMarker();
    // Connects to the running instance's socket; false when nobody listens.
    bool wakeRunningInstance(const QString& server);
    // One look at the socket, without waiting for an instance still starting.
    bool runningInstanceAnswers(const QString& server);
    // Listens for later starts; says so on standard error when it cannot.
    void listenForLaterStarts(const QString& server);

    SingleApplicationPrivate* d;  // lives as long as the process
};

#endif  // KOVRA_SINGLEAPPLICATION_H
