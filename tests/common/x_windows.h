// X tools run on a display, and the windows of a process found with xdotool,
// for tests of the real program under X.
#pragma once

#include <QString>
#include <QStringList>

namespace kovra::test {

// Runs an X tool (xdotool, xprop, ...) on `display`, or on this process's own
// when it is empty; its standard output. `exitCode`: -1 when the tool crashed
// or did not end within the patience; `xError`: whether it ended at an X error.
QString runXTool(const QString& tool, const QStringList& arguments,
                 const QString& display = QString(), int* exitCode = nullptr,
                 bool* xError = nullptr);

// The visible top-level windows of process `pid` on `display` (as for
// runXTool), as xdotool's window ids in its order; none while there are none.
// A search walking the windows ends at an X error, finding nothing, whenever
// a window of another client goes meanwhile, as happens all the time on a
// shared display: it is asked again until one ends well or the patience is
// spent.
QStringList visibleWindowsOf(qint64 pid, const QString& display = QString());

}  // namespace kovra::test
