// The player screen's window fit as geometry: the height a picture asks for,
// held with the window manager's frame inside the screen's available area.
#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>
#include <ostream>

#include "WindowFit.h"

// Google Test finds it by the argument's namespace, the global one.
void PrintTo(const QRect& r, std::ostream* out) {
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

struct FitCase {
    const char* name;
    QRect frame;  // the window with its frame, before the fit
    QRect available;
    int height;  // asked for the client area
    QRect fitted;
};

// openbox's frame: a 20-pixel title bar, a 5-pixel handle, 1-pixel sides.
const QMargins kFrame(1, 20, 1, 5);

TEST(WindowFitTest, KeepsTheFramedWindowInsideTheAvailableArea) {
    const QRect screen(0, 0, 1600, 1000);
    const FitCase cases[] = {
        {"fits where it is", {250, 100, 1102, 625}, screen, 825, {250, 100, 1102, 850}},
        {"moves up just enough", {250, 187, 1102, 625}, screen, 825, {250, 150, 1102, 850}},
        {"a portrait picture fills the height, frame included",
         {250, 0, 1102, 625},
         screen,
         1955,
         {250, 0, 1102, 1000}},
        {"a portrait picture from lower down moves to the top",
         {250, 187, 1102, 625},
         screen,
         1955,
         {250, 0, 1102, 1000}},
        {"exactly as high as the area allows",
         {250, 300, 1102, 625},
         screen,
         975,
         {250, 0, 1102, 1000}},
        {"a panel at the top",
         {250, 187, 1102, 625},
         {0, 30, 1600, 970},
         1955,
         {250, 30, 1102, 970}},
        {"a panel at the bottom",
         {250, 187, 1102, 625},
         {0, 0, 1600, 960},
         825,
         {250, 110, 1102, 850}},
        {"a second screen",
         {1700, 500, 1102, 625},
         {1600, 0, 1920, 1080},
         1955,
         {1700, 0, 1102, 1080}},
        {"a shorter window stays where it is",
         {250, 600, 1102, 625},
         screen,
         300,
         {250, 600, 1102, 325}},
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(fittedFrameGeometry(c.frame, kFrame, c.available, c.height), c.fitted) << c.name;
    }
}

TEST(WindowFitTest, WithoutAFrameTheClientAreaTakesTheWholeHeight) {
    EXPECT_EQ(fittedFrameGeometry({0, 200, 1100, 600}, QMargins(), {0, 0, 1600, 1000}, 1955),
              QRect(0, 0, 1100, 1000));
}

}  // namespace
