// The overlay, the control bar and the side panel of the player screen in a
// real window, with real libVLC playing generated media and real Qt input
// events: showing and hiding the overlay, the time texts, the bar's values
// when it appears and when a new media starts, seeking on release,
// the volume round trip, the play/pause and mute buttons, the track pages
// (titles from the file shown as plain text), loading a subtitle through the
// file dialog, and the picture sliders.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QQmlListReference>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "QmlAvPlayerProxy.h"
#include "screen_harness.h"
#include "screen_media.h"
#include "screen_test_main.h"
#include "test_media.h"

namespace kovra::test {
namespace {

bool playing(QmlAvPlayerProxy* player) { return player->state() == QmlAvPlayerProxy::Playing; }

QString iconName(QObject* button) { return button->property("iconSource").toUrl().fileName(); }

// The rows of a track page or the tabs of the tab bar: the children that the
// Repeater made.
QList<QQuickItem*> rowsOf(QQuickItem* column) {
    QList<QQuickItem*> rows;
    for (QQuickItem* child : column->childItems()) {
        if (child->metaObject()->indexOfSignal("delegateClicked()") >= 0 ||
            child->inherits("QQuickRectangle"))
            rows << child;
    }
    return rows;
}

// Seconds of a time text below an hour ("m:ss"), -1 for anything else.
int secondsOf(const QString& text) {
    const QStringList parts = text.split(':');
    bool minutesOk = false, secondsOk = false;
    const int minutes = parts.value(0).toInt(&minutesOk);
    const int seconds = parts.value(1).toInt(&secondsOk);
    return parts.size() == 2 && minutesOk && secondsOk ? minutes * 60 + seconds : -1;
}

QFileDialog* openFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// QFileDialog::selectFile leaves the name field alone while it has the focus,
// which depends on when the window manager activates the dialog; the field
// itself is what accept() reads.
void chooseFile(QFileDialog* dialog, const QString& path) {
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (nameField)
        nameField->setText(path);
    else
        dialog->selectFile(path);
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScreenHarness> m_h;

    QObject* bar() const { return m_h->part("controllerView"); }
    QObject* barPart(const char* id) const { return ScreenHarness::partOf(bar(), id); }
    QQuickItem* barItem(const char* id) const { return qobject_cast<QQuickItem*>(barPart(id)); }
    QQuickItem* panel() const { return m_h->item("playControllPanel"); }
    QQuickItem* panelItem(const char* id) const {
        return qobject_cast<QQuickItem*>(ScreenHarness::partOf(panel(), id));
    }
    bool overlayShown() const { return m_h->screen()->state() == QLatin1String("showPlayControl"); }
    bool hideTimerRunning() const {
        return m_h->part("hideControllViewTimer")->property("running").toBool();
    }

    bool play(const QString& url) {
        m_h->callScreen("playUrl", url);
        return waitFor([&] { return playing(m_h->player()) && m_h->player()->time() > 0; });
    }

    // The pointer moves over the picture, away from the header and the bar,
    // until the overlay shows: on a loaded display shared with other tests'
    // windows, a lone movement has been seen to leave it hidden.
    bool showOverlay() {
        static int nudge = 0;
        return waitFor(
            [&] {
                nudge = (nudge + 7) % 50;
                m_h->moveMouse(QPoint(300 + nudge, 300));
                return overlayShown();
            },
            patience, std::chrono::milliseconds(200));
    }

    void clickItem(QQuickItem* item) { m_h->click(m_h->windowPoint(item)); }

    bool openPanelAtTab(int tab) {
        if (!showOverlay()) return false;
        if (!panel()->isVisible()) clickItem(barItem("playControlPanelButton"));
        if (!waitFor([&] { return panel()->isVisible(); })) return false;
        clickItem(rowsOf(panelItem("tabBar")).at(tab));
        return panelItem("tabBar")->property("tabIndex").toInt() == tab;
    }

    // No tick of the refresh timer comes for an hour: what the bar shows then
    // comes from its refreshes when it appears and when a new media starts.
    // Set while the bar is hidden; cleanup() sets the second back.
    void holdRefreshTicks() { barPart("refreshTimer")->setProperty("interval", 3600000); }

    // The overlay hides after two seconds without a movement; a loaded
    // machine can take longer than that between showing it and a click on
    // it. Only overlayFollowsThePointer looks at the hiding; cleanup() lets it
    // go again.
    void holdOverlay() { m_h->part("hideControllViewTimer")->setProperty("interval", 3600000); }

    // Once its tracks are known: a clip that ended would close the screen
    // under a slow test.
    bool pauseShortClip() {
        m_h->player()->pause();
        return waitFor([&] { return m_h->player()->state() == QmlAvPlayerProxy::Paused; });
    }

    int shownSeconds() const {
        return secondsOf(barPart("currentTimeLabel")->property("text").toString());
    }
    double sliderValue(const char* id) const { return barPart(id)->property("value").toDouble(); }

    int modelCount(QQuickItem* page) const {
        return page->property("dataListModel").value<QObject*>()->property("count").toInt();
    }

private slots:
    void initTestCase() {
        m_h = std::make_unique<ScreenHarness>();
        QVERIFY(m_h->show());
    }

    void init() {
        QVERIFY(m_h->resetScreen());
        panel()->setVisible(false);
        m_h->moveMouse(QPoint(1, 590));
        if (QLatin1String(QTest::currentTestFunction()) != "overlayFollowsThePointer")
            holdOverlay();
    }

    // A dialog left open by a failed case would hold the input of the next.
    void cleanup() {
        while (QFileDialog* dialog = openFileDialog()) dialog->reject();
        barPart("refreshTimer")->setProperty("interval", 1000);
        m_h->part("hideControllViewTimer")->setProperty("interval", 2000);
    }

    void cleanupTestCase() { m_h.reset(); }

    void timeText_data() {
        QTest::addColumn<double>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 ms") << 0.0 << "0:00";
        QTest::newRow("5 s") << 5000.0 << "0:05";
        QTest::newRow("fraction dropped") << 5999.0 << "0:05";
        QTest::newRow("65 s") << 65000.0 << "1:05";
        QTest::newRow("12 min 34 s") << 754000.0 << "12:34";
        QTest::newRow("just under an hour") << 3599999.0 << "59:59";
        QTest::newRow("1 h") << 3600000.0 << "01:00:00";
        QTest::newRow("1 h 2 min 3 s") << 3723000.0 << "01:02:03";
        QTest::newRow("10 h") << 36000000.0 << "10:00:00";
        QTest::newRow("100 h") << 360000000.0 << "100:00:00";
    }

    void timeText() {
        QFETCH(double, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(ScreenHarness::call(bar(), "getTimeStringForHuman", milliseconds).toString(),
                 text);
    }

    void overlayFollowsThePointer() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(!overlayShown());
        QVERIFY(!barPart("refreshTimer")->property("running").toBool());

        // A movement shows it; with the pointer still it goes by itself.
        QVERIFY(showOverlay());
        QVERIFY(hideTimerRunning());
        QVERIFY(barPart("refreshTimer")->property("running").toBool());
        QVERIFY(waitFor([&] { return !overlayShown(); }));
        QVERIFY(!barPart("refreshTimer")->property("running").toBool());

        // Resting on the bar or the header keeps it; leaving starts the time anew.
        for (const char* id : {"controllerView", "controllerViewHeader"}) {
            QVERIFY(showOverlay());
            m_h->moveMouse(m_h->windowPoint(m_h->item(id), QPointF(5, 5)));
            QVERIFY(waitFor([&] { return !hideTimerRunning(); }));
            QVERIFY(m_h->part("playControlView")->property("containsMouse").toBool());
            m_h->moveMouse(QPoint(400, 300));
            QVERIFY(waitFor([&] { return hideTimerRunning(); }));
            QVERIFY(waitFor([&] { return !overlayShown(); }));
        }

        // An open side panel keeps it however still the pointer is.
        QVERIFY(showOverlay());
        clickItem(barItem("playControlPanelButton"));
        QVERIFY(panel()->isVisible());
        QVERIFY(barPart("playControlPanelButton")->property("checked").toBool());
        m_h->moveMouse(QPoint(400, 300));
        QVERIFY(!hideTimerRunning());
        QVERIFY(overlayShown());
        clickItem(barItem("playControlPanelButton"));
        QVERIFY(!panel()->isVisible());
        m_h->moveMouse(QPoint(401, 300));
        QVERIFY(waitFor([&] { return !overlayShown(); }));
    }

    void barShowsThePlayersValuesAsSoonAsItAppears() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(waitFor([&] { return m_h->player()->volume() > 0; }));
        // A tenth into the clip: a minute.
        m_h->player()->setPosition(0.1);
        QVERIFY(waitFor([&] { return m_h->player()->position() > 0.09; }));
        QVERIFY(waitFor([&] { return m_h->player()->time() > 3000; }));
        holdRefreshTicks();
        // What the hidden bar showed last: the start, another volume.
        barPart("volumnSlider")->setProperty("value", 0.2);
        m_h->player()->setVolume(57);
        QVERIFY(waitFor([&] { return m_h->player()->volume() == 57u; }));
        barPart("currentTimeLabel")->setProperty("text", QStringLiteral("0:00"));
        barPart("progressSlider")->setProperty("value", 0.0);

        QVERIFY(showOverlay());
        QVERIFY2(waitFor([&] { return shownSeconds() >= 3; }),
                 qPrintable(barPart("currentTimeLabel")->property("text").toString()));
        QVERIFY(waitFor([&] { return qAbs(sliderValue("volumnSlider") - 0.57) < 1e-9; }));
        QVERIFY(waitFor([&] { return sliderValue("progressSlider") > 0.05; }));
        QCOMPARE(m_h->player()->volume(), 57u);
    }

    void newMediaOnTheShownBarShowsItsOwnValues() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        m_h->player()->setPosition(0.7);
        QVERIFY(waitFor([&] { return m_h->player()->position() > 0.65; }));
        holdRefreshTicks();
        // The open side panel keeps the overlay, wherever the pointer goes.
        QVERIFY(showOverlay());
        panel()->setVisible(true);
        ScreenHarness::call(bar(), "refresh");
        QVERIFY(sliderValue("progressSlider") > 0.65);
        QVERIFY(shownSeconds() >= 19);

        // As a live channel's next address starts: the player's media
        // changes under the open bar.
        m_h->player()->setMrl(screenMediaUrl("screen_long.mp4"));
        QVERIFY2(
            waitFor([&] { return sliderValue("progressSlider") < 0.3 && shownSeconds() < 15; }),
            qPrintable(QStringLiteral("%1 at %2")
                           .arg(barPart("currentTimeLabel")->property("text").toString())
                           .arg(sliderValue("progressSlider"))));
        QVERIFY(overlayShown());
    }

    void sidePanelIsPlacedByTheFormula() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(openPanelAtTab(0));
        QQuickItem* screen = m_h->screen();
        QQuickItem* barView = m_h->item("controllerView");
        for (int height : {600, 900}) {
            m_h->view().resize(1100, height);
            QVERIFY(waitFor([&] { return qFuzzyCompare(screen->height(), height); }));
            const QRectF box = panel()->mapRectToItem(screen, panel()->boundingRect());
            QCOMPARE(box.width(), 200.0);
            QCOMPARE(box.height(), qMin(height - 46.0 - barView->height() - 20.0, 600.0));
            QCOMPARE(box.right(), screen->width() - 5.0);
            QCOMPARE(box.bottom(), barView->y() - 10.0);
            QCOMPARE(barView->height(), 70.0);
        }
    }

    void seeksOnRelease() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(showOverlay());
        QQuickItem* slider = barItem("progressSlider");
        QQuickItem* elapsed = barItem("currentTimeLabel");
        QVERIFY(waitFor([&] { return !elapsed->property("text").toString().isEmpty(); }));
        const QPoint start = m_h->windowPoint(slider, QPointF(8, slider->height() / 2));
        const QPoint target =
            m_h->windowPoint(slider, QPointF(slider->width() * 0.8, slider->height() / 2));
        m_h->moveMouse(start);
        QTest::mousePress(&m_h->view(), Qt::LeftButton, Qt::NoModifier, start);
        const double before = slider->property("value").toDouble();
        for (int step = 1; step <= 10; ++step) m_h->moveMouse(start + (target - start) * step / 10);

        // While held: the refresh still writes the elapsed time but leaves the
        // slider alone, and playback does not move.
        const QString text = elapsed->property("text").toString();
        QVERIFY(waitFor([&] { return elapsed->property("text").toString() != text; }));
        QCOMPARE(slider->property("value").toDouble(), before);
        QVERIFY(m_h->player()->position() < 0.5);

        QTest::mouseRelease(&m_h->view(), Qt::LeftButton, Qt::NoModifier, target);
        QVERIFY(waitFor([&] { return m_h->player()->position() > 0.7; }));
        QVERIFY(qAbs(slider->property("value").toDouble() - 0.8) < 0.05);
    }

    void volumeRoundTrip() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(showOverlay());
        // The audio output is up once it reports its level.
        QVERIFY(waitFor([&] { return m_h->player()->volume() > 0; }));
        QObject* slider = barPart("volumnSlider");
        // Percentages whose hundredth is not exact in binary (0.29 * 100 is
        // 28.999...), and the ends.
        for (uint volume : {29u, 57u, 58u, 1u, 0u, 100u, 35u}) {
            // Player to slider: a refresh reads the volume and writes it back unchanged.
            // libVLC may apply a volume a moment after the call while its
            // audio output settles, so the write is waited for.
            m_h->player()->setVolume(volume);
            QVERIFY2(waitFor([&] { return m_h->player()->volume() == volume; }),
                     qPrintable(QString::number(m_h->player()->volume())));
            ScreenHarness::call(bar(), "refresh");
            QVERIFY2(qAbs(slider->property("value").toDouble() - volume / 100.0) < 1e-9,
                     qPrintable(QString::number(volume)));
            QCOMPARE(m_h->player()->volume(), volume);

            // Slider to player, and back through the next refresh.
            slider->setProperty("value", 0.5);
            QVERIFY(waitFor([&] { return m_h->player()->volume() == 50u; }));
            slider->setProperty("value", volume / 100.0);
            QVERIFY(waitFor([&] { return m_h->player()->volume() == volume; }));
            ScreenHarness::call(bar(), "refresh");
            QCOMPARE(m_h->player()->volume(), volume);
        }
    }

    void playAndMuteButtonsShowThePlayersState() {
        QObject* playButton = barPart("playButton");
        QObject* volumeButton = barPart("volumeButton");
        auto shows = [](QObject* button, const char* icon) {
            return waitFor([&] { return iconName(button) == QLatin1String(icon); });
        };
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(showOverlay());
        QVERIFY(shows(playButton, "pause.png"));

        // Paused from the bar, and the pause carried over into the next media.
        clickItem(barItem("playButton"));
        QVERIFY(waitFor([&] { return m_h->player()->state() == QmlAvPlayerProxy::Paused; }));
        QVERIFY(shows(playButton, "play.png"));
        m_h->callScreen("stopPlayingMedia");
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(shows(playButton, "pause.png"));
        QVERIFY(showOverlay());
        clickItem(barItem("playButton"));
        QVERIFY(waitFor([&] { return m_h->player()->state() == QmlAvPlayerProxy::Paused; }));
        QVERIFY(shows(playButton, "play.png"));
        clickItem(barItem("playButton"));
        QVERIFY(waitFor([&] { return playing(m_h->player()); }));
        QVERIFY(shows(playButton, "pause.png"));

        // Mute from the bar, unmute elsewhere: the icon follows the player.
        m_h->player()->unMute();
        QCOMPARE(iconName(volumeButton), QStringLiteral("volume.png"));
        clickItem(barItem("volumeButton"));
        QVERIFY(m_h->player()->audio()->mute());
        QCOMPARE(iconName(volumeButton), QStringLiteral("mute.png"));
        m_h->player()->unMute();
        QCOMPARE(iconName(volumeButton), QStringLiteral("volume.png"));
        clickItem(barItem("volumeButton"));
        QVERIFY(m_h->player()->audio()->mute());
        clickItem(barItem("volumeButton"));
        QVERIFY(!m_h->player()->audio()->mute());
    }

    void audioTracks() {
        QVERIFY(play(mediaUrl("tracks.mp4")));
        QVERIFY(waitFor([&] { return m_h->player()->audio()->count() == 3; }));
        QVERIFY(pauseShortClip());
        QVERIFY(openPanelAtTab(1));
        QQuickItem* page = panelItem("audioView");
        QVERIFY(page->isVisible());
        QCOMPARE(modelCount(page), 3);
        const int current = m_h->player()->audio()->track();
        QCOMPARE(page->property("currentIndex").toInt(), current);

        QQuickItem* column = qobject_cast<QQuickItem*>(ScreenHarness::partOf(page, "rows"));
        const QList<QQuickItem*> rows = rowsOf(column);
        QCOMPARE(rows.size(), 3);
        for (int i = 0; i < rows.size(); ++i) {
            // The mark: the first child of each row, shown on the current row only.
            QQuickItem* mark = rows[i]->childItems().value(1);
            QVERIFY(mark);
            QCOMPARE(mark->isVisible(), i == current);
        }
        const int other = current == 1 ? 2 : 1;
        clickItem(rows[other]);
        QCOMPARE(page->property("currentIndex").toInt(), other);
        QCOMPARE(m_h->player()->audio()->track(), other);
        QVERIFY(rows[other]->childItems().value(1)->isVisible());
    }

    // Track titles come from the media file: they show as they stand. As rich
    // text these titles would draw red.
    void trackTitlesShowAsPlainText_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("subtitle") << 0 << "subtitleView"
                                  << "RED SUBTITLE";
        QTest::newRow("audio") << 1 << "audioView"
                               << "RED AUDIO";
    }

    void trackTitlesShowAsPlainText() {
        QFETCH(int, tab);
        QFETCH(QString, page);
        QFETCH(QString, title);
        QVERIFY(play(screenMediaUrl("screen_marked_up_tracks.mp4")));
        QVERIFY(waitFor([&] {
            return m_h->player()->audio()->count() > 1 && m_h->player()->subtitle()->count() > 1;
        }));
        QVERIFY(pauseShortClip());
        QVERIFY(openPanelAtTab(tab));
        QQuickItem* pageItem = panelItem(page.toLatin1().constData());
        QVERIFY(waitFor([&] { return pageItem->isVisible(); }));

        const QString markup = QStringLiteral("<font color=\"#ff0000\">%1</font>").arg(title);
        QQuickItem* label = nullptr;
        auto* column = qobject_cast<QQuickItem*>(ScreenHarness::partOf(pageItem, "rows"));
        for (QQuickItem* row : rowsOf(column)) {
            for (QQuickItem* child : row->childItems()) {
                if (child->inherits("QQuickText") &&
                    child->property("text").toString().contains(markup))
                    label = child;
            }
        }
        QVERIFY2(label, qPrintable(markup));

        // The label draws white letters, tags included, and nothing red.
        const QImage image = m_h->view().grabWindow();
        const QRect box =
            label->mapRectToScene(label->boundingRect()).toAlignedRect() & image.rect();
        QVERIFY(!box.isEmpty());
        int white = 0;
        int red = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++white;
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
            }
        }
        QCOMPARE(red, 0);
        QVERIFY(white > 0);
        QCOMPARE(label->property("textFormat").toInt(), 0);  // Text.PlainText
    }

    void subtitleLoadAndCancel() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(openPanelAtTab(0));
        QQuickItem* page = panelItem("subtitleView");
        const int before = modelCount(page);
        QObject* reloadTimer = ScreenHarness::partOf(page, "reloadSubtitleViewTimer");
        QQuickItem* loadButton =
            qobject_cast<QQuickItem*>(ScreenHarness::partOf(page, "loadSubtitleButton"));

        // Cancelled: nothing changes.
        clickItem(loadButton);
        QFileDialog* dialog = nullptr;
        QVERIFY(waitFor([&] { return (dialog = openFileDialog()) != nullptr; }));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Please choose a file"));
        QTest::ignoreMessage(QtDebugMsg, "Canceled");
        dialog->reject();
        QVERIFY(!reloadTimer->property("running").toBool());
        QCOMPARE(modelCount(page), before);

        // Accepted: the new track shows once the reload timer has run.
        QVERIFY(showOverlay());
        clickItem(loadButton);
        QVERIFY(waitFor([&] { return (dialog = openFileDialog()) != nullptr; }));
        chooseFile(dialog, QString::fromStdString(media_path("subtitles.srt")));
        static_cast<QDialog*>(dialog)->accept();
        QVERIFY(!dialog->isVisible());
        QVERIFY(reloadTimer->property("running").toBool());
        QCOMPARE(modelCount(page), before);
        QVERIFY(waitFor([&] { return modelCount(page) > before; }));
        QCOMPARE(modelCount(page), static_cast<int>(m_h->player()->subtitle()->count()));
    }

    void pictureSlidersAndReset() {
        QVERIFY(play(screenMediaUrl("screen_long.mp4")));
        QVERIFY(openPanelAtTab(2));
        QQuickItem* page = panelItem("videoView");
        QmlAvVideo* video = m_h->player()->video();
        QObject* sliders[] = {ScreenHarness::partOf(page, "contrastSlider"),
                              ScreenHarness::partOf(page, "brightnessSlider"),
                              ScreenHarness::partOf(page, "saturationSlider"),
                              ScreenHarness::partOf(page, "gammaSlider")};
        auto sliderValue = [](QObject* row) {
            return ScreenHarness::partOf(row, "slider")->property("value").toDouble();
        };
        auto playerValues = [&] {
            return QVector<double>{video->contrast(), video->brightness(), video->saturation(),
                                   video->gamma()};
        };
        // The tab's refresh showed the player's values.
        for (int i = 0; i < 4; ++i)
            QVERIFY(qAbs(sliderValue(sliders[i]) - playerValues()[i]) < 1e-6);

        // A value moves to its step and is written in that form.
        ScreenHarness::call(sliders[0], "setValue", 1.23);
        QVERIFY(qAbs(sliderValue(sliders[0]) - 1.25) < 1e-6);
        QVERIFY(qAbs(video->contrast() - 1.25) < 1e-6);
        ScreenHarness::call(sliders[1], "setValue", 2.7);
        QVERIFY(qAbs(video->brightness() - 2.0) < 1e-6);

        // Reset writes 1.0 where a slider was elsewhere, and only there.
        for (QObject* s : sliders) ScreenHarness::call(s, "setValue", 1.0);
        ScreenHarness::call(sliders[0], "setValue", 1.5);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QObject* s : sliders)
            spies.push_back(std::make_unique<QSignalSpy>(s, SIGNAL(valueChanged(double))));
        QQuickItem* reset = qobject_cast<QQuickItem*>(ScreenHarness::partOf(page, "resetButton"));
        clickItem(reset);
        QCOMPARE(spies[0]->count(), 1);
        for (int i = 1; i < 4; ++i) QCOMPARE(spies[i]->count(), 0);
        for (double v : playerValues()) QVERIFY(qAbs(v - 1.0) < 1e-6);
        clickItem(reset);
        for (auto& spy : spies) QCOMPARE(spy->count(), spies[0] == spy ? 1 : 0);

        // Another tab and back: the values are read from the player again.
        video->setContrast(0.5f);
        video->setGamma(1.6f);
        QVERIFY(openPanelAtTab(1));
        QVERIFY(openPanelAtTab(2));
        QVERIFY(qAbs(sliderValue(sliders[0]) - 0.5) < 1e-6);
        QVERIFY(qAbs(sliderValue(sliders[3]) - 1.6) < 1e-6);
    }
};

}  // namespace kovra::test

KOVRA_SCREEN_TEST_MAIN(kovra::test::ControlsTest)

#include "controls_test.moc"
