// The places the program keeps its files (XDG_DATA_HOME, XDG_RUNTIME_DIR,
// TMPDIR), its discovery port and its update check, private to one test or
// benchmark, so that parallel runs never meet each other or a running player,
// and nothing leaves 127.0.0.1.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace kovra::test {

// The variables for the folders "data", "runtime" (made 0700) and "tmp" under
// `root`, made here if missing, the discovery port `port`, and an update
// manifest address on 127.0.0.1 where nothing answers over TCP.
QProcessEnvironment privateVariables(const QString& root, uint16_t port);

// The system environment with privateVariables added, for a child process.
QProcessEnvironment privateEnvironment(const QString& root, uint16_t port);

// A new temporary root with a free discovery port, removed with the object.
class PrivateLocations {
public:
    PrivateLocations();
    PrivateLocations(const PrivateLocations&) = delete;
    PrivateLocations& operator=(const PrivateLocations&) = delete;

    QString dataHome() const { return root.path() + "/data"; }
    QString runtimeDir() const { return root.path() + "/runtime"; }
    QString tempDir() const { return root.path() + "/tmp"; }
    uint16_t discoveryPort() const { return port; }
    // The folder in which the program keeps kovra.db.
    QString appDataFolder() const { return dataHome() + "/Kovra/Kovra Media Player"; }

    // For a child process.
    QProcessEnvironment processEnvironment() const { return privateEnvironment(root.path(), port); }
    // Sets the variables in this process; call before Qt or the core reads them.
    void applyToThisProcess() const;

private:
    QTemporaryDir root;
    uint16_t port;
};

}  // namespace kovra::test
