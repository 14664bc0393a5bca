/*
 * Runs X command-line tools as child processes on a chosen display, by setting DISPLAY in a copy
 * of the system environment, and returns their standard output. visibleWindowsOf builds on
 * runXTool: it repeats xdotool's visible-window search through waitFor until one run ends without
 * a crash, a timeout or an X error.
 */
#include "x_windows.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>

#include "qt_wait.h"

namespace kovra::test {

QString runXTool(const QString& tool, const QStringList& arguments, const QString& display,
                 int* exitCode, bool* xError) {
    QProcess process;
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        process.setProcessEnvironment(environment);
    }
    process.start(tool, arguments);
    // A tool still running after the patience counts as failed, with exit code -1.
    const bool ended = process.waitForFinished(kTimeoutMs);
    if (exitCode)
        *exitCode = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (xError) *xError = process.readAllStandardError().contains("X Error");
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList visibleWindowsOf(qint64 pid, const QString& display) {
    // Each look runs xdotool: a tenth of a second between two.
    constexpr std::chrono::milliseconds kPoll{100};
    QString found;
    waitFor(
        [&] {
            int exitCode = 0;
            bool xError = false;
            found = runXTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)},
                             display, &exitCode, &xError);
            // A search that finds nothing but exits normally also ends the wait. After the
            // patience is spent, the last run's output is returned whatever it was.
            return exitCode != -1 && !xError;
        },
        patience, kPoll);
    return found.split('\n', Qt::SkipEmptyParts);
}

}  // namespace kovra::test
