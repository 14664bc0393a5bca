// The media descriptions on real libVLC: meta data of a tagged clip, title
// writes, the playlist item's setting and disabled flag, and descriptions
// that outlive their player object.
#include <QJSEngine>
#include <QQmlEngine>
#include <QtTest>
#include <memory>

#include "player_object_fixture.h"

namespace kovra::test {

// Checks media descriptions against real libVLC playback. One player with the tagged clip is built
// in initTestCase and only read by the meta data tests; tests that rename, change settings or
// destroy a player build their own, so the shared player's values stay as loaded.
class MediaObjectsTest : public QObject {
    Q_OBJECT

private:
    // A new description of playlist item `index`, as QML gets one.
    static std::unique_ptr<QmlAvMedia> element(TestPlayerObject& p, int index) {
        QQmlListProperty<QmlAvMedia> items = p.playlist.items();
        // The caller owns the new element and deletes it when the unique_ptr goes, as QML's
        // garbage collector would.
        return std::unique_ptr<QmlAvMedia>(items.at(&items, index));
    }

    // Expects an empty playlist: the clip must land at index 0. Returns false if the add gives
    // another index, playItem refuses, or waitFor gives up before the state reaches Playing.
    static bool startClip(TestPlayerObject& p, const QString& name) {
        if (p.addClip(name) != 0 || !p.playlist.playItem(0)) return false;
        return waitFor([&] { return p.state() == libvlc_Playing; });
    }

    // Holds non-ASCII characters so the comparisons check that UTF-8 meta data reaches QString
    // intact.
    static const QString kTitle;
    // Shared by the read-only tests; built in initTestCase and dropped in cleanupTestCase.
    std::unique_ptr<TestPlayerObject> m_tagged;

private slots:
    void initTestCase() {
        configurePlayback();
        m_tagged = std::make_unique<TestPlayerObject>();
        // A failure here ends the whole test case, as every meta data row needs this clip playing.
        QVERIFY(startClip(*m_tagged, "tagged.mp4"));
        // libVLC reads the tags while it opens the file.
        QTRY_COMPARE_WITH_TIMEOUT(m_tagged->currentMedia.title(), kTitle, kTimeoutMs);
    }

    void cleanupTestCase() { m_tagged.reset(); }

    void metaFieldsOfATaggedClip_data() {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << QByteArray("title") << kTitle;
        QTest::newRow("artist") << QByteArray("artist") << "Kovra Test Artist";
        QTest::newRow("album") << QByteArray("album") << "Kovra Test Album";
        QTest::newRow("genre") << QByteArray("genre") << "Test Genre";
        QTest::newRow("date") << QByteArray("date") << "2021";
        QTest::newRow("description") << QByteArray("description") << "Kovra test description";
        QTest::newRow("trackNumber") << QByteArray("trackNumber") << "7";
        QTest::newRow("mrl") << QByteArray("mrl") << mediaUrl("tagged.mp4");
        // rating and publisher are untagged in the clip and must read as empty strings, not fail.
        QTest::newRow("rating") << QByteArray("rating") << QString();
        QTest::newRow("publisher") << QByteArray("publisher") << QString();
    }

    // The current media and the playlist element describe the same media.
    void metaFieldsOfATaggedClip() {
        QFETCH(QByteArray, property);
        QFETCH(QString, expected);
        TestPlayerObject& p = *m_tagged;
        // Read by name through the meta-object: an unknown name yields an invalid QVariant whose
        // string is empty and would pass the empty rows, which the script test below rules out.
        QCOMPARE(p.currentMedia.property(property.constData()).toString(), expected);
        QCOMPARE(element(p, 0)->property(property.constData()).toString(), expected);
    }

    // ffmpeg names itself as the encoder, with its version.
    void encoderTagIsRead() { QVERIFY(m_tagged->currentMedia.encodedBy().startsWith("Lavf")); }

    // What QML reads by name: every property of the description, read from a
    // script, is what C++ reads.
    void propertiesReadByNameFromScript() {
        // Nineteen names, each of which must resolve in a script.
        const QStringList names = {"artist",      "genre",       "copyright",  "album",
                                   "trackNumber", "description", "rating",     "date",
                                   "URL",         "language",    "nowPlaying", "publisher",
                                   "encodedBy",   "artworkURL",  "trackID",    "mrl",
                                   "title",       "setting",     "disabled"};
        QmlAvMedia& media = m_tagged->currentMedia;
        QJSEngine engine;
        // Keeps the JS engine from deleting the fixture's member when it collects garbage or is
        // destroyed.
        QQmlEngine::setObjectOwnership(&media, QQmlEngine::CppOwnership);
        engine.globalObject().setProperty("media", engine.newQObject(&media));
        for (const QString& name : names) {
            const QJSValue value = engine.evaluate("media." + name);
            // Undefined means the name is not visible to scripts; isError catches a thrown
            // exception.
            QVERIFY2(!value.isUndefined() && !value.isError(), qPrintable(name));
            // Compared as strings, so the boolean disabled matches as "false" on both sides.
            QCOMPARE(value.toVariant().toString(), media.property(name.toLatin1()).toString());
        }
        // Concrete values, so the loop cannot pass on two empty sides alone.
        QCOMPARE(engine.evaluate("media.title").toString(), kTitle);
        QCOMPARE(engine.evaluate("media.artist").toString(), QString("Kovra Test Artist"));
    }

    void titleWritesSignalEachTimeAndLeaveTheFile() {
        TestPlayerObject p;
        QVERIFY(startClip(p, "tagged.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(p.currentMedia.title(), kTitle, kTimeoutMs);
        std::unique_ptr<QmlAvMedia> first = element(p, 0);
        QSignalSpy spy(first.get(), &QmlAvMedia::titleChanged);
        const QString renamed = QString::fromUtf8("Renamed été");
        // setProperty returns false for a missing or read-only property, so this shows title is
        // writable from QML.
        QVERIFY(first->setProperty("title", renamed));
        QCOMPARE(spy.count(), 1);
        // Writing the same value again must still signal: the count has to reach 2.
        first->setTitle(renamed);
        QCOMPARE(spy.count(), 2);
        // Every description of the same media sees it.
        QCOMPARE(element(p, 0)->title(), renamed);
        QCOMPARE(p.currentMedia.title(), renamed);

        // The file keeps its own title.
        TestPlayerObject other;
        // A new player reading the file finds the original tag again, so the rename stayed in
        // libVLC's memory and was not written into tagged.mp4.
        QVERIFY(startClip(other, "tagged.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(other.currentMedia.title(), kTitle, kTimeoutMs);
    }

    void withoutMediaEverythingReadsEmpty() {
        TestPlayerObject p;
        QCOMPARE(p.currentMedia.mrl(), QString());
        QCOMPARE(p.currentMedia.title(), QString());
        QCOMPARE(p.currentMedia.setting(), QString());
        QVERIFY(!p.currentMedia.disabled());
        QSignalSpy spy(&p.currentMedia, &QmlAvMedia::titleChanged);
        // With no media the write still emits once, but the title stays empty.
        p.currentMedia.setTitle("nothing");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(p.currentMedia.title(), QString());
    }

    void settingAndDisabledAddressTheFirstItemOfTheMedia() {
        TestPlayerObject p;
        QCOMPARE(p.addClip("clip_1s.mp4"), 0);
        QCOMPARE(p.addClip("clip_2s.mp4"), 1);
        // The same libVLC media once more, at index 2.
        QCOMPARE(p.playlist.add(element(p, 0).get()), 2);
        std::unique_ptr<QmlAvMedia> duplicate = element(p, 2);
        // Written through the duplicate at 2, but expected on item 0, the first item with that
        // media; item 2 keeps empty values.
        duplicate->setSetting("subtitle=eng");
        duplicate->setDisabled(true);
        QCOMPARE(QString::fromStdString(p.player().item_setting(0)), QString("subtitle=eng"));
        QVERIFY(p.player().item_disabled(0));
        QCOMPARE(QString::fromStdString(p.player().item_setting(2)), QString());
        QVERIFY(!p.player().item_disabled(2));
        QCOMPARE(element(p, 0)->setting(), QString("subtitle=eng"));
        QVERIFY(element(p, 0)->disabled());
        QVERIFY(!element(p, 1)->disabled());
        QVERIFY(element(p, 0)->setProperty("disabled", false));
        QVERIFY(!p.player().item_disabled(0));
    }

    void currentMediaOutsideThePlaylistHasNoItemValues() {
        TestPlayerObject p;
        QVERIFY(startClip(p, "clip_long.mp4"));
        // While item 0 plays, a setting written through its element shows on the current media.
        element(p, 0)->setSetting("kept");
        QCOMPARE(p.currentMedia.setting(), QString("kept"));
        // Clearing leaves the media player playing the media.
        p.playlist.clear();
        // The player keeps the media after the clear, so mrl still reads it, while item values
        // read empty and writes are dropped.
        QCOMPARE(p.currentMedia.mrl(), mediaUrl("clip_long.mp4"));
        QCOMPARE(p.currentMedia.setting(), QString());
        QVERIFY(!p.currentMedia.disabled());
        p.currentMedia.setSetting("ignored");
        p.currentMedia.setDisabled(true);
        QCOMPARE(p.currentMedia.setting(), QString());
        QVERIFY(!p.currentMedia.disabled());
    }

    void elementBeyondTheListDescribesNothing() {
        TestPlayerObject p;
        QCOMPARE(p.addClip("clip_1s.mp4"), 0);
        QCOMPARE(p.addClip("clip_2s.mp4"), 1);
        // Index 5 of two items still gives an object; it reads empty, its disabled write reaches
        // no item, and adding it is refused.
        std::unique_ptr<QmlAvMedia> beyond = element(p, 5);
        QVERIFY(beyond);
        QCOMPARE(beyond->mrl(), QString());
        QCOMPARE(beyond->title(), QString());
        QVERIFY(!beyond->disabled());
        beyond->setDisabled(true);
        QVERIFY(!p.player().item_disabled(0) && !p.player().item_disabled(1));
        QCOMPARE(p.playlist.add(beyond.get()), -1);
    }

    void descriptionsOutlivingTheirPlayerDescribeNothing() {
        auto p = std::make_unique<TestPlayerObject>();
        QVERIFY(startClip(*p, "tagged.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(p->currentMedia.title(), kTitle, kTimeoutMs);
        std::unique_ptr<QmlAvMedia> kept = element(*p, 0);
        kept->setSetting("before");
        QCOMPARE(kept->title(), kTitle);
        // Destroys the player while the element lives on.
        p.reset();

        QCOMPARE(kept->title(), QString());
        QCOMPARE(kept->artist(), QString());
        QCOMPARE(kept->mrl(), QString());
        QCOMPARE(kept->setting(), QString());
        QVERIFY(!kept->disabled());
        // Writes after the player is gone change nothing; the setting stays empty.
        kept->setSetting("after");
        kept->setDisabled(true);
        QCOMPARE(kept->setting(), QString());
        QSignalSpy spy(kept.get(), &QmlAvMedia::titleChanged);
        kept->setTitle("still signalled");
        // setTitle still emits, though there is nothing to rename.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(kept->title(), QString());
    }
};

const QString MediaObjectsTest::kTitle = QString::fromUtf8("Kovra Tagged Clip Ünïcode");

}  // namespace kovra::test

// A QCoreApplication without GUI is enough, as the fixture decodes video into memory.
QTEST_GUILESS_MAIN(kovra::test::MediaObjectsTest)
#include "media_objects_test.moc"
