// The translation that a start chooses from the system locale (the shell's
// probe installs it exactly as main does).
#include <gtest/gtest.h>

#include "app_test_support.h"

namespace {

using kovra::apptest::Program;
using kovra::apptest::TestEnvironment;

// Each case removes LC_ALL, LC_MESSAGES and LANGUAGE and sets only LANG, then asks the probe to
// translate one source text in each of two contexts. Every zh locale, including zh_TW and zh_HK,
// must give the same Chinese texts, and every other locale, "C" among them, the untranslated
// source.
TEST(LocaleTest, ChineseTextsOnlyForAChineseSystemLanguage) {
    struct Case {
        const char* lang;
        const char* help;  // DeviceListView's "Help"
        const char* home;  // ContentView's "home"
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "帮助", "首页"}, {"zh_TW.UTF-8", "帮助", "首页"},
        {"zh_HK.UTF-8", "帮助", "首页"}, {"zh_SG", "帮助", "首页"},
        {"en_US.UTF-8", "Help", "home"}, {"de_DE.UTF-8", "Help", "home"},
        {"ja_JP.UTF-8", "Help", "home"}, {"C", "Help", "home"},
    };
    TestEnvironment env;
    for (const Case& c : cases) {
        QProcessEnvironment e = env.processEnvironment();
        // These variables take precedence over LANG in locale lookup, so a value inherited from
        // the environment would decide the language instead of c.lang.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) e.remove(name);
        e.insert("LANG", c.lang);
        // The probe runs with the offscreen platform, so it needs no display.
        e.insert("QT_QPA_PLATFORM", "offscreen");
        for (auto [context, source, expected] : {std::tuple{"DeviceListView", "Help", c.help},
                                                 std::tuple{"ContentView", "home", c.home}}) {
            Program probe(KOVRA_SHELL_PROBE, {"translation", context, source}, e);
            ASSERT_EQ(probe.waitForExit(), 0) << c.lang;
            EXPECT_EQ(probe.standardOutput().trimmed(), QString::fromUtf8(expected))
                << c.lang << " " << context;
            EXPECT_EQ(probe.standardError(), "") << c.lang;
        }
    }
}

}  // namespace
