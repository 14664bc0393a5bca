#include "program_session.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "private_locations.h"
#include "qt_wait.h"

namespace kovra::test {

namespace {

// Left pane, close to its left edge: no icon or text is drawn there, and a
// long list's scroll bar takes the right edge.
constexpr int kRowX = 4;
const QColor kRow("#324151");
const QColor kSection("#262626");

}  // namespace

void keep(const QImage& image, const QString& name) {
    QDir().mkpath(KOVRA_SCREENSHOT_DIR);
    image.save(QStringLiteral(KOVRA_SCREENSHOT_DIR "/%1.png").arg(name));
}

bool looksAlike(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return false;
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < first.height(); ++y) {
        const QRgb* left = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const QRgb* right = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (std::abs(qRed(left[x]) - qRed(right[x])) > tolerance ||
                std::abs(qGreen(left[x]) - qGreen(right[x])) > tolerance ||
                std::abs(qBlue(left[x]) - qBlue(right[x])) > tolerance)
                return false;
        }
    }
    return true;
}

bool leftPaneRowAt(const QImage& image, int y) { return image.pixelColor(kRowX, y) == kRow; }

bool sharedFolderRowShown(const QImage& image) {
    // The server list has its section title at 41; the folder rows come in
    // from the right and are filled once the slide has ended.
    return leftPaneRowAt(image, 40 + 1) && leftPaneRowAt(image, 40 + 24) &&
           image.pixelColor(196, 40 + 1) == kRow;
}

std::string requestLog(const std::vector<std::string>& targets) {
    std::string log;
    for (const std::string& target : targets) log += target + "\n";
    return log;
}

int serverRows(const QImage& image) {
    int rows = 0;
    int y = 40 + 22 + 1;
    while (y + 48 <= image.height() && image.pixelColor(kRowX, y + 10) != kSection) {
        if (!leftPaneRowAt(image, y + 24)) return -1;
        ++rows;
        y += 49;
    }
    return rows;
}

nlohmann::json entry(const std::string& name, const std::string& path, bool isDir,
                     const std::string& id) {
    return {{"fileId", id},  {"filePath", path}, {"fileSize", "10"},     {"isDir", isDir},
            {"modTime", ""}, {"name", name},     {"isFileBroken", false}};
}

std::string redPng() {
    QImage image(190, 118, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

int runProgramTests(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) listing = true;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    OwnDisplay display;
    if (!display.ready()) {
        fprintf(stderr, "no X display of our own (Xvfb, openbox)\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QPoint windowOrigin(const QString& window) {
    // xwininfo, not xdotool: xdotool counts the frame of the window manager twice.
    QPoint origin;
    for (const QString& line : run("xwininfo", {"-id", window}).split('\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith("Absolute upper-left X:"))
            origin.setX(trimmed.section(':', 1).toInt());
        if (trimmed.startsWith("Absolute upper-left Y:"))
            origin.setY(trimmed.section(':', 1).toInt());
    }
    return origin;
}

OwnDisplay::OwnDisplay() {
    // The window tests' own start of Xvfb and openbox: the shell it runs
    // prints the display once openbox manages it and keeps both up until its
    // input closes.
    display_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    display_.start("bash", {KOVRA_WITH_WINDOW_MANAGER, "bash", "-c",
                            "echo \"$DISPLAY\"; exec cat >/dev/null"});
    QByteArray line;
    // The script bounds each of its own waits; this only waits for its answer.
    waitFor(
        [&] {
            display_.waitForReadyRead(100);
            line += display_.readAllStandardOutput();
            return line.endsWith('\n') || display_.state() == QProcess::NotRunning;
        },
        4 * patience);
    line = line.trimmed();
    if (!line.startsWith(':')) return;
    qputenv("DISPLAY", line);
    ready_ = true;
}

OwnDisplay::~OwnDisplay() {
    // The end of its input ends the shell, which ends openbox and Xvfb.
    display_.closeWriteChannel();
    if (!display_.waitForFinished(30000)) {
        display_.kill();
        display_.waitForFinished();
    }
}

ProgramSession::ProgramSession(const QString& home, int discoveryPort)
    : home_(home), discoveryPort_(discoveryPort) {}

ProgramSession::~ProgramSession() { stop(); }

bool ProgramSession::start() {
    QProcessEnvironment environment = privateEnvironment(home_, uint16_t(discoveryPort_));
    environment.insert("LANG", "C.UTF-8");  // English texts
    environment.remove("LC_ALL");
    environment.remove("LANGUAGE");
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(KOVRA_PROGRAM), QStringList());
    if (!process_.waitForStarted(60000)) return false;

    const QString pid = QString::number(process_.processId());
    // The main window: the program's shown window at its first width, and
    // the client area's place on the screen. A start is the program's
    // longest stretch of work, and a loaded machine has made it take more
    // than a minute.
    QStringList windows;
    QString info;
    if (waitFor(
            [&] {
                windows = run("xdotool", {"search", "--onlyvisible", "--pid", pid})
                              .split('\n', Qt::SkipEmptyParts);
                for (const QString& window : windows) {
                    info = run("xwininfo", {"-id", window});
                    if (!info.contains("Width: 1100")) continue;
                    window_ = window;
                    const QPoint origin = windowOrigin(window_);
                    x_ = origin.x();
                    y_ = origin.y();
                    return true;
                }
                return false;
            },
            2 * patience))
        return true;
    startSeen_ = QStringLiteral("no main window among the shown windows [%1]\n%2\n")
                     .arg(windows.join(' '), info);
    return false;
}

void ProgramSession::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(30000)) {
        process_.kill();
        process_.waitForFinished();
    }
}

void ProgramSession::click(int x, int y) {
    run("xdotool",
        {"mousemove", "--sync", QString::number(x_ + x), QString::number(y_ + y), "click", "1"});
}

void ProgramSession::moveTo(int x, int y) {
    run("xdotool", {"mousemove", "--sync", QString::number(x_ + x), QString::number(y_ + y)});
}

void ProgramSession::key(const QString& keys) { run("xdotool", {"key", "--delay", "20", keys}); }

void ProgramSession::type(const QString& text) { run("xdotool", {"type", "--delay", "20", text}); }

QImage ProgramSession::grab() {
    // From the screen: what the window shows there, as the user sees it.
    return QGuiApplication::primaryScreen()->grabWindow(0, x_, y_, 1100, 600).toImage();
}

QString ProgramSession::output() const {
    return startSeen_ + QString::fromUtf8(const_cast<QProcess&>(process_).readAll());
}

}  // namespace kovra::test
