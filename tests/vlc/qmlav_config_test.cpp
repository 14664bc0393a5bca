// The playback configuration: libVLC's start arguments, the shared instance
// and its use count, and the trusted-option decision.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QmlAvConfig.h"
#include "vlc_player.h"
#include "vlc_test_support.h"

namespace kovra::test {
namespace {

std::vector<std::string> arguments_of(const QmlAvConfig& config) {
    std::vector<std::string> out;
    for (const QByteArray& a : config.instanceArguments()) out.push_back(a.toStdString());
    return out;
}

struct argument_case {
    const char* name;
    std::function<void(QmlAvConfig&)> set;
    std::vector<std::string> expected;
};

TEST(QmlAvConfig, BuildsTheArgumentListFromTheSettings) {
    const std::vector<argument_case> cases = {
        {"initial settings", [](QmlAvConfig&) {}, {"--no-video-title-show"}},
        {"shell settings",
         [](QmlAvConfig& c) {
             c.setAdjustFilterEnabled(true);
             c.setMarqueeFilterEnabled(true);
             c.setLogoFilterEnabled(true);
             c.setVerboseLogging(false);
         },
         {"--video-filter=adjust", "--sub-source=marq:logo", "--no-video-title-show"}},
        {"network caching 0",
         [](QmlAvConfig& c) { c.setNetworkCaching(0); },
         {"--network-caching", "0", "--no-video-title-show"}},
        {"network caching 1.5 s",
         [](QmlAvConfig& c) { c.setNetworkCaching(1500); },
         {"--network-caching", "1500", "--no-video-title-show"}},
        {"network caching -1",
         [](QmlAvConfig& c) { c.setNetworkCaching(-1); },
         {"--no-video-title-show"}},
        {"marquee only",
         [](QmlAvConfig& c) { c.setMarqueeFilterEnabled(true); },
         {"--sub-source=marq", "--no-video-title-show"}},
        {"logo only",
         [](QmlAvConfig& c) { c.setLogoFilterEnabled(true); },
         {"--sub-source=logo", "--no-video-title-show"}},
        {"verbose, title shown",
         [](QmlAvConfig& c) {
             c.setVerboseLogging(true);
             c.setHideVideoTitle(false);
         },
         {"-vvv"}},
        {"hardware decoding",
         [](QmlAvConfig& c) { c.setHardwareDecoding(true); },
         {"--no-video-title-show", "--ffmpeg-hw", "--avcodec-hw=any"}},
        {"output modules",
         [](QmlAvConfig& c) {
             c.setVideoOutputModule("dummy");
             c.setAudioOutputModule("alsa");
         },
         {"--no-video-title-show", "--vout=dummy", "--aout=alsa"}},
        {"everything",
         [](QmlAvConfig& c) {
             c.setNetworkCaching(300);
             c.setAdjustFilterEnabled(true);
             c.setMarqueeFilterEnabled(true);
             c.setLogoFilterEnabled(true);
             c.setVerboseLogging(true);
             c.setHardwareDecoding(true);
         },
         {"--network-caching", "300", "--video-filter=adjust", "--sub-source=marq:logo", "-vvv",
          "--no-video-title-show", "--ffmpeg-hw", "--avcodec-hw=any"}},
    };
    for (const argument_case& c : cases) {
        QmlAvConfig config;
        c.set(config);
        EXPECT_EQ(arguments_of(config), c.expected) << c.name;
    }
}

TEST(QmlAvConfig, TheProgramsObjectIsOneObjectWithInitialSettings) {
    QmlAvConfig& config = QmlAvConfig::instance();
    EXPECT_EQ(&config, &QmlAvConfig::instance());
    EXPECT_EQ(arguments_of(config), (std::vector<std::string>{"--no-video-title-show"}));
    EXPECT_FALSE(config.trustAllOptions());
    EXPECT_STREQ(config.metaObject()->className(), "QmlAvConfig");
}

TEST(QmlAvConfig, LibvlcAcceptsEveryArgumentThatTheSettingsProduce) {
    QmlAvConfig config;
    config.setNetworkCaching(1500);
    config.setAdjustFilterEnabled(true);
    config.setMarqueeFilterEnabled(true);
    config.setLogoFilterEnabled(true);
    config.setHardwareDecoding(true);
    config.setVideoOutputModule("dummy");
    config.setAudioOutputModule("alsa");
    libvlc_instance_t* instance = config.acquireInstance();
    EXPECT_NE(instance, nullptr);
    config.releaseInstance(instance);
}

// libvlc_new behind a counter; can fail on request.
struct creator_log {
    static int calls;
    static bool fail_next;
    static libvlc_instance_t* create(int argc, const char* const* argv) {
        ++calls;
        if (fail_next) {
            fail_next = false;
            return nullptr;
        }
        return libvlc_new(argc, argv);
    }
};
int creator_log::calls = 0;
bool creator_log::fail_next = false;

class QmlAvConfigInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        creator_log::calls = 0;
        creator_log::fail_next = false;
    }
    QmlAvConfig config{&creator_log::create};
};

TEST_F(QmlAvConfigInstanceTest, PlayersShareOneInstanceReleasedWithTheLast) {
    for (bool release_first_first : {true, false}) {
        creator_log::calls = 0;
        libvlc_instance_t* first = config.acquireInstance();
        libvlc_instance_t* second = config.acquireInstance();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        EXPECT_EQ(creator_log::calls, 1);
        config.releaseInstance(release_first_first ? first : second);
        // Still held by the other: a further player gets the same instance.
        libvlc_instance_t* third = config.acquireInstance();
        EXPECT_EQ(third, first);
        EXPECT_EQ(creator_log::calls, 1);
        config.releaseInstance(third);
        config.releaseInstance(release_first_first ? second : first);
    }
}

TEST_F(QmlAvConfigInstanceTest, ANewInstanceAfterTheLastReleaseUsesTheSettingsOfThen) {
    libvlc_instance_t* first = config.acquireInstance();
    ASSERT_NE(first, nullptr);
    config.releaseInstance(first);
    // Settings changed now apply to the next instance: libVLC refuses none of
    // them, and the creator is asked again.
    config.setNetworkCaching(200);
    libvlc_instance_t* next = config.acquireInstance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(creator_log::calls, 2);
    config.releaseInstance(next);
}

TEST_F(QmlAvConfigInstanceTest, AFailedStartIsRetriedByTheNextPlayer) {
    creator_log::fail_next = true;
    EXPECT_EQ(config.acquireInstance(), nullptr);
    config.releaseInstance(nullptr);  // the failed player releases nothing
    libvlc_instance_t* retried = config.acquireInstance();
    ASSERT_NE(retried, nullptr);
    EXPECT_EQ(creator_log::calls, 2);
    // The retried instance works for a player.
    vlc::player p;
    EXPECT_TRUE(p.open(retried));
    p.close();
    config.releaseInstance(retried);
}

TEST_F(QmlAvConfigInstanceTest, AReleaseOfAnotherPointerChangesNothing) {
    libvlc_instance_t* first = config.acquireInstance();
    libvlc_instance_t* second = config.acquireInstance();
    ASSERT_NE(first, nullptr);
    int unrelated = 0;
    config.releaseInstance(reinterpret_cast<libvlc_instance_t*>(&unrelated));
    config.releaseInstance(nullptr);
    config.releaseInstance(first);
    // One use is left, so the instance is still there.
    EXPECT_EQ(config.acquireInstance(), first);
    EXPECT_EQ(creator_log::calls, 1);
    config.releaseInstance(first);
    config.releaseInstance(second);
    config.releaseInstance(first);  // count already 0: nothing
}

TEST(QmlAvConfig, DecidesTrustedOptionsByExactNameAndValue) {
    const QmlAvConfig config;
    struct row {
        const char* option;
        bool trusted;
    };
    const row rows[] = {
        {":demux=h264", true},
        {":demux=mkv", false},
        {"  :demux =  h264 ", true},
        {":DEMUX=h264", false},
        {":demux=H264", false},
        {":avformat-format=mxg", true},
        {":avformat-format=mp4", false},
        {":rtsp-http-port=8554", true},
        {":rtsp-http-port=", true},
        {":h264-fps=", true},
        {":h264-fps=25", true},
        {":h264-fps", false},
        {":demux=h264=x", false},
        {":sout=#file{dst=/tmp/x}", false},
        {"", false},
    };
    for (const row& r : rows)
        EXPECT_EQ(config.isTrustedOption(QString::fromUtf8(r.option)), r.trusted) << r.option;
}

TEST(QmlAvConfig, TrustAllOptionsTrustsEveryOption) {
    QmlAvConfig config;
    EXPECT_FALSE(config.trustAllOptions());
    config.setTrustAllOptions(true);
    EXPECT_TRUE(config.trustAllOptions());
    EXPECT_TRUE(config.isTrustedOption(":sout=#file{dst=/tmp/x}"));
    EXPECT_TRUE(config.isTrustedOption(":h264-fps"));
}

TEST(QmlAvConfig, TheMarqueeDrawsAsASubSource) {
    // Started with the marquee in its argument list, libVLC draws the marquee
    // text of the media player onto a black picture.
    QmlAvConfig config;
    config.setMarqueeFilterEnabled(true);
    libvlc_instance_t* instance = config.acquireInstance();
    ASSERT_NE(instance, nullptr);
    {
        test_player p(instance);
        libvlc_video_set_marquee_string(p.player.basic_player().get_mp(), libvlc_marquee_Text,
                                        "KOVRA KOVRA");
        ASSERT_EQ(p.add("black_10s.mp4"), 0);
        p.player.play();
        ASSERT_TRUE(p.sink.wait_for_frames(1));
        EXPECT_TRUE(p.sink.wait_for_bright_frame(200));
    }
    config.releaseInstance(instance);
}

}  // namespace
}  // namespace kovra::test
