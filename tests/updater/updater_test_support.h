// Shared pieces of the update checker's tests: the process set-up, the
// manifest texts and the dialogs as the user sees them (parentless top-level
// windows found through the application, as a user finds them on screen).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include "qt_wait.h"  // kTimeoutMs, waitFor

namespace kovra::test {

// The path of the manifest on the product's web host.
inline const char* manifestPath() { return "/version/kovra/windows/player.json"; }

inline QByteArray manifestJson(const QString& version, const QString& downloadURL,
                               const QString& importance = QStringLiteral("advice")) {
    QJsonObject object{{QStringLiteral("version"), version},
                       {QStringLiteral("downloadURL"), downloadURL},
                       {QStringLiteral("importance"), importance},
                       {QStringLiteral("description"), QStringLiteral("Fixes.")}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The object names of the visible top-level windows, sorted.
inline QStringList visibleWindows() {
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) names << widget->objectName();
    names.sort();
    return names;
}

template <typename Dialog>
Dialog* findDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget)) return dialog;
    return nullptr;
}

}  // namespace kovra::test

// The application as main makes it: its version is what the checker compares
// against and what the dialogs show. A private temporary folder per process.
#define KOVRA_UPDATER_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char** argv) {                                                              \
        QTemporaryDir tempRoot(QDir::tempPath() + QStringLiteral("/kovra-upd-XXXXXX"));            \
        if (!tempRoot.isValid()) return 1;                                                         \
        qputenv("TMPDIR", QFile::encodeName(tempRoot.path()));                                     \
        const QString runtimeDir = tempRoot.path() + QStringLiteral("/runtime");                   \
        QDir().mkpath(runtimeDir);                                                                 \
        QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));                                 \
        QCoreApplication::setApplicationName(QStringLiteral("Kovra Media Player"));                \
        QCoreApplication::setOrganizationName(QStringLiteral("Kovra"));                            \
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.4"));                          \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
