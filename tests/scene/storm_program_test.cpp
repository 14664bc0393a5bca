// The real program while a neighbour floods the discovery port with changed
// announcements: 300 server IDs, a new name in every datagram, at 100 and
// 1,000 datagrams a second and as fast as loopback takes them, 10 seconds
// each. During and after each flood the window still answers a real hover
// over the Add button, the list ends on the names announced last, and the
// process lives. A server added by hand during a flood shows and stays.
// Screenshots are kept in the build folder (tests/scene/screenshots/).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "announcement_flood.h"
#include "free_udp_port.h"
#include "program_session.h"
#include "qt_wait.h"

namespace kovra::test {
namespace {

using namespace std::chrono_literals;

constexpr int kServers = 300;
const QRect kAddButton(160, 0, 40, 40);
// The server rows below the header and the "Local Share" title, as far as
// the window shows them.
const QRect kTopRows(0, 40 + 22 + 1, 200, 600 - 63);
// The top row alone: server 0, which the first announcements put there. Not
// the list's scroll bar at the right: its handle shrinks while rows come in.
const QRect kTopRow(0, 40 + 22 + 1, 180, 48);

class Storm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        discoveryPort = freeUdpPort();
        program = std::make_unique<ProgramSession>(home.path(), discoveryPort);
        ASSERT_TRUE(program->start()) << program->output().toStdString();
        program->moveTo(1000, 500);
    }

    QImage grab(const QRect& area) { return program->grab().copy(area); }

    // The Add button answers a real hover: its picture changes while the
    // pointer is over it and comes back once the pointer has left.
    void expectHoverRepaints(const std::string& when) {
        SCOPED_TRACE(when);
        const QImage resting = grab(kAddButton);
        program->moveTo(kAddButton.center().x(), kAddButton.center().y());
        EXPECT_TRUE(waitFor([&] { return !looksAlike(grab(kAddButton), resting); }, patience, 50ms))
            << "the hover was not drawn";
        program->moveTo(1000, 500);
        EXPECT_TRUE(waitFor([&] { return looksAlike(grab(kAddButton), resting); }, patience, 50ms))
            << "the end of the hover was not drawn";
        EXPECT_TRUE(program->running());
    }

    // The top rows once every server's resting name has been taken in: server
    // 0's row shows a marker name, then the resting names are announced with
    // server 0's last of all, so its row shows its own name again only after
    // the core has taken in the whole round before it.
    QImage restingRows(const AnnouncementFlood& flood) {
        const QImage before = grab(kTopRow);
        flood.announceName(0, "Marker");
        if (!waitFor([&] { return !looksAlike(grab(kTopRow), before); }, patience, 100ms))
            return QImage();
        const QImage marked = grab(kTopRow);
        flood.announceRestingNames(AnnouncementFlood::Order::LastToFirst);
        if (!waitFor([&] { return !looksAlike(grab(kTopRow), marked); }, patience, 100ms))
            return QImage();
        return grab(kTopRows);
    }

    // Until `area` looks like `rows`, announces every resting name, server
    // 0's last, again every two seconds, as a media server announces itself
    // again: while the receiver's buffer is still full of a flood's datagrams,
    // the system drops the newest. Each picture looked at goes to `seen` too.
    bool comeBackTo(const AnnouncementFlood& flood, const QRect& area, const QImage& rows,
                    const std::function<void(const QImage&)>& seen = {}) {
        QElapsedTimer sinceRound;
        return waitFor(
            [&] {
                if (!sinceRound.isValid() || sinceRound.elapsed() >= 2000) {
                    flood.announceRestingNames(AnnouncementFlood::Order::LastToFirst);
                    sinceRound.start();
                }
                const QImage picture = program->grab();
                if (seen) seen(picture);
                return looksAlike(picture.copy(area), rows);
            },
            patience, 100ms);
    }

    QTemporaryDir home;
    int discoveryPort = 0;
    std::unique_ptr<ProgramSession> program;
};

TEST_F(Storm, WindowAnswersDuringAndAfterEachFloodAndEndsOnTheLastNames) {
    // The servers with their resting names, in order: the picture to come back to.
    AnnouncementFlood flood(uint16_t(discoveryPort), kServers);
    flood.announceRestingNames(AnnouncementFlood::Order::FirstToLast);
    ASSERT_TRUE(waitFor([&] { return serverRows(program->grab()) >= 10; }, patience, 100ms));
    flood.announceRestingNames(AnnouncementFlood::Order::FirstToLast);  // any datagram lost
    const QImage resting = restingRows(flood);
    ASSERT_FALSE(resting.isNull()) << "server 0's row did not take a new name";
    keep(program->grab(), "storm-resting");

    struct Case {
        const char* name;
        int perSecond;  // 0: as fast as loopback takes them
    };
    for (const Case& c :
         {Case{"100 a second", 100}, Case{"1,000 a second", 1000}, Case{"loopback maximum", 0}}) {
        SCOPED_TRACE(c.name);
        flood.start(c.perSecond, 10s);
        ASSERT_TRUE(waitFor([&] { return flood.sent() > 50; }, patience, 10ms));
        expectHoverRepaints("during the flood");
        keep(program->grab(), QString("storm-%1-during").arg(c.perSecond));
        ASSERT_TRUE(waitFor([&] { return !flood.running(); }, patience, 100ms));
        EXPECT_GT(flood.sent(), c.perSecond > 0 ? c.perSecond * 5 : 10000);

        // The names announced last are the resting ones, server 0 (the top
        // row) last of all: the rows come back to the resting picture.
        flood.announceRestingNames(AnnouncementFlood::Order::LastToFirst);
        expectHoverRepaints("after the flood");
        EXPECT_TRUE(comeBackTo(flood, kTopRows, resting))
            << "the rows did not come back to the names announced last";
        keep(program->grab(), QString("storm-%1-after").arg(c.perSecond));
        ASSERT_TRUE(program->running());
    }
}

TEST_F(Storm, ServerAddedByHandDuringAFloodShowsAndStays) {
    // Few IDs, so that the added row shows below the discovered ones.
    constexpr int servers = 4;
    const QRect discoveredRows(0, 40 + 22 + 1, 200, servers * 49 - 1);
    AnnouncementFlood flood(uint16_t(discoveryPort), servers);
    // Each row takes its server's name with the server's first announcement:
    // the picture to come back to after the flood.
    flood.announceRestingNames(AnnouncementFlood::Order::FirstToLast);
    ASSERT_TRUE(waitFor([&] { return serverRows(program->grab()) == servers; }, patience, 50ms));
    const QImage resting = grab(discoveredRows);
    flood.start(0, 20s);
    ASSERT_TRUE(waitFor([&] { return flood.sent() > 50; }, patience, 10ms));

    program->click(kAddButton.center().x(), kAddButton.center().y());
    QString dialog;
    ASSERT_TRUE(waitFor([&] {
        dialog = run("xdotool", {"search", "--onlyvisible", "--name", "^Add Device$"});
        return !dialog.isEmpty();
    }));
    dialog = dialog.section('\n', 0, 0);
    run("xdotool", {"windowactivate", "--sync", dialog});
    const QPoint origin = windowOrigin(dialog);
    run("xdotool", {"mousemove", "--sync", QString::number(origin.x() + 250),
                    QString::number(origin.y() + 30), "click", "1"});
    program->type("127.0.0.1");
    program->key("Tab");
    program->key("ctrl+a");
    program->type("8080");
    program->key("Tab");
    program->key("space");
    program->moveTo(1000, 500);

    ASSERT_TRUE(waitFor([&] { return serverRows(program->grab()) == servers + 1; }, patience, 50ms))
        << "the added server has no row";
    keep(program->grab(), "storm-added");
    // Every picture from then on, during the flood and after it, shows it.
    int pictures = 0;
    while (flood.running()) {
        ASSERT_EQ(serverRows(program->grab()), servers + 1) << "picture " << pictures;
        ++pictures;
    }
    // After it, until the discovered rows have taken their resting names
    // again behind whatever the flood left queued.
    int wrong = 0;
    EXPECT_TRUE(comeBackTo(flood, discoveredRows, resting, [&](const QImage& picture) {
        if (serverRows(picture) != servers + 1 && wrong++ == 0) keep(picture, "storm-added-gone");
    })) << "the discovered rows did not come back to their names";
    EXPECT_EQ(wrong, 0) << "pictures after the flood without the added row";
    EXPECT_TRUE(program->running());
}

}  // namespace
}  // namespace kovra::test

int main(int argc, char** argv) { return kovra::test::runProgramTests(argc, argv); }
