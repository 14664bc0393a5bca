#include "program_session.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QScreen>
#include <cstdio>
#include <string>

#include "private_locations.h"
#include "qt_wait.h"

namespace kovra::test {

namespace {

// Left pane, close to its right edge where no text is drawn.
constexpr int kRowX = 196;
const QColor kRow("#324151");
const QColor kSection("#262626");

}  // namespace

void keep(const QImage& image, const QString& name) {
    QDir().mkpath(KOVRA_SCREENSHOT_DIR);
    image.save(QStringLiteral(KOVRA_SCREENSHOT_DIR "/%1.png").arg(name));
}

bool leftPaneRowAt(const QImage& image, int y) { return image.pixelColor(kRowX, y) == kRow; }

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
    int display = 300 + int(QCoreApplication::applicationPid() % 400);
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))) ++display;
    const QString name = QStringLiteral(":%1").arg(display);
    xvfb_.start("Xvfb", {name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!waitFor([&] { return QFile::exists("/tmp/.X11-unix/X" + name.mid(1)); })) return;
    qputenv("DISPLAY", name.toUtf8());
    openbox_.start(QStringLiteral("openbox"), QStringList());
    ready_ = waitFor([] {
        return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
    });
}

OwnDisplay::~OwnDisplay() {
    for (QProcess* process : {&openbox_, &xvfb_}) {
        process->terminate();
        if (!process->waitForFinished(10000)) process->kill();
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
    if (!waitFor([&] {
            window_ = run("xdotool", {"search", "--onlyvisible", "--pid", pid}).section('\n', 0, 0);
            return !window_.isEmpty();
        }))
        return false;
    // The client area's place on the screen.
    return waitFor([&] {
        const QPoint origin = windowOrigin(window_);
        x_ = origin.x();
        y_ = origin.y();
        return run("xwininfo", {"-id", window_}).contains("Width: 1100");
    });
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
    return QString::fromUtf8(const_cast<QProcess&>(process_).readAll());
}

}  // namespace kovra::test
