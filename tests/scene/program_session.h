// The real program under test: build/app/kovra started with its own folders
// and discovery port on an X display of this test's own (Xvfb and openbox),
// driven with xdotool as a user drives it, and seen through screenshots.
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kovra::test {

// Runs a helper program and returns its standard output ("" on failure).
QString run(const QString& program, const QStringList& arguments);

// The screen position of a window's client area.
QPoint windowOrigin(const QString& window);

// Xvfb and openbox for the whole test process (with_window_manager.sh);
// sets DISPLAY.
class OwnDisplay {
public:
    OwnDisplay();
    ~OwnDisplay();
    bool ready() const { return ready_; }

private:
    QProcess display_;
    bool ready_ = false;
};

// A file entry of a folder listing, as a media server sends it.
nlohmann::json entry(const std::string& name, const std::string& path, bool isDir,
                     const std::string& id);

// Keeps a screenshot in the build folder (tests/scene/screenshots/) for a
// look by eye.
void keep(const QImage& image, const QString& name);

// The server rows of the main window's picture: colours down the left pane
// below the "Local Share" title, one entry per 48-pixel row, stopping at the
// next section title; -1 when something else is there.
int serverRows(const QImage& image);

// Whether two pictures show the same: equal sizes, and no colour channel of
// any pixel more than `tolerance` apart. Text drawn again after the glyph
// cache has changed may differ by a level or two at its edges.
bool looksAlike(const QImage& a, const QImage& b, int tolerance = 8);

// Whether the left pane shows a row (a server or a shared folder) at height y.
bool leftPaneRowAt(const QImage& image, int y);

// Whether the left pane shows an opened server's first shared folder at rest:
// its row right under the header and across the pane. The server list has
// then slid out: its own first row lies under the folder's, and a click there
// while it slides opens the server again or lands on a list not yet filled.
bool sharedFolderRowShown(const QImage& image);

// A server's requests, one target a line, for a failure's message.
std::string requestLog(const std::vector<std::string>& targets);

// A thumbnail: a red PNG of a tile's thumbnail size (190 by 118).
std::string redPng();

// The main of a program test: Google Test on an X display of its own (only
// listing the tests needs none).
int runProgramTests(int argc, char** argv);

class ProgramSession {
public:
    // `home` keeps the data folders across restarts.
    explicit ProgramSession(const QString& home, int discoveryPort);
    ~ProgramSession();

    bool start();  // true once the main window is shown
    void stop();

    // Window-relative input and pictures of the main window.
    void click(int x, int y);
    void moveTo(int x, int y);
    void key(const QString& keys);  // e.g. "Tab", "ctrl+a"
    void type(const QString& text);
    QImage grab();
    QString windowId() const { return window_; }
    QString output() const;  // and what a failed start saw
    bool running() const { return process_.state() == QProcess::Running; }
    qint64 pid() const { return process_.processId(); }

private:
    QString home_;
    int discoveryPort_;
    QProcess process_;
    QString window_;
    QString startSeen_;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace kovra::test
