#include "private_locations.h"

#include <QDir>
#include <QFile>

#include "free_udp_port.h"

namespace kovra::test {

namespace {

void makeFolders(const QString& root) {
    // mkpath also succeeds when the folder exists, so repeated calls are harmless. The runtime
    // folder is then narrowed to owner-only access.
    for (const char* folder : {"data", "runtime", "tmp"}) QDir(root).mkpath(folder);
    QFile::setPermissions(root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

QProcessEnvironment privateVariables(const QString& root, uint16_t port) {
    makeFolders(root);
    QProcessEnvironment variables;
    variables.insert("XDG_DATA_HOME", root + "/data");
    variables.insert("XDG_RUNTIME_DIR", root + "/runtime");
    variables.insert("TMPDIR", root + "/tmp");
    variables.insert("KOVRA_DISCOVERY_PORT", QString::number(port));
    // The start's update check stays on this machine.
    variables.insert("KOVRA_UPDATE_URL",
                     QString("http://127.0.0.1:%1/version/kovra/windows/player.json").arg(port));
    return variables;
}

QProcessEnvironment privateEnvironment(const QString& root, uint16_t port) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(privateVariables(root, port));
    return environment;
}

// The folders exist as soon as the object does, before any variables are handed out or applied.
PrivateLocations::PrivateLocations() : port(freeUdpPort()) { makeFolders(root.path()); }

void PrivateLocations::applyToThisProcess() const {
    const QProcessEnvironment variables = privateVariables(root.path(), port);
    for (const QString& name : variables.keys())
        qputenv(name.toLocal8Bit().constData(), QFile::encodeName(variables.value(name)));
}

}  // namespace kovra::test
