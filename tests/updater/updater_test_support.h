// Shared pieces of the update checker's tests: the process set-up, the
// manifest texts and the dialogs as the user sees them (parentless top-level
// windows found through the application, as a user finds them on screen).
#pragma once

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QtTest>

#include "private_locations.h"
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
// against and what the dialogs show. Private folders per process.
#define KOVRA_UPDATER_TEST_MAIN(TestClass)                                          \
    int main(int argc, char** argv) {                                               \
        kovra::test::PrivateLocations locations;                                    \
        locations.applyToThisProcess();                                             \
        QCoreApplication::setApplicationName(QStringLiteral("Kovra Media Player")); \
        QCoreApplication::setOrganizationName(QStringLiteral("Kovra"));             \
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.4"));           \
        QApplication app(argc, argv);                                               \
        TestClass test;                                                             \
        return QTest::qExec(&test, argc, argv);                                     \
    }
