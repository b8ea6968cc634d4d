// A window opening for the first time lies inside the free area of its screen, its title bar
// included, whatever the screen's size and place among the others.
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvelo {
namespace {

TEST(WindowPlacement, TheWindowAndItsFrameLieInsideTheFreeArea) {
    const QSize ideal(820, 620);
    const QSize minimum(760, 540);
    const QMargins frame(4, 32, 4, 4);
    const struct {
        const char* name;
        QRect available;
        QSize size;
    } cases[] = {
        {"full-HD screen", QRect(0, 0, 1920, 1080), ideal},
        {"full-HD screen under a top panel", QRect(0, 27, 1920, 1053), ideal},
        {"second screen to the right", QRect(1920, 0, 1280, 720), ideal},
        {"second screen above, at negative places", QRect(-200, -1080, 1920, 1080), ideal},
        {"screen lower than the window", QRect(0, 0, 1366, 600), QSize(820, 564)},
        {"screen smaller than the minimum", QRect(0, 0, 640, 480), minimum},
    };
    for (const auto& [name, available, size] : cases) {
        SCOPED_TRACE(name);
        const QRect placed = windowPlacement(ideal, minimum, available, frame);
        EXPECT_EQ(placed.size(), size);
        const QRect framed = placed.marginsAdded(frame);
        if (size.width() + 8 <= available.width() && size.height() + 36 <= available.height()) {
            EXPECT_TRUE(available.contains(framed)) << framed.x() << "," << framed.y();
            EXPECT_LE(std::abs(framed.center().x() - available.center().x()), 1) << "centred";
        } else {
            // Too large even at its minimum: the title bar stays on the screen.
            EXPECT_EQ(framed.topLeft(), available.topLeft());
        }
    }
}

TEST(WindowPlacement, ANewWindowIsPlacedOnTheScreenItOpensOn) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QWidget window;
    window.setMinimumSize(300, 200);
    window.resize(screen->availableGeometry().size() + QSize(400, 400));
    placeInsideScreen(window, *screen);
    EXPECT_TRUE(screen->availableGeometry().contains(window.geometry().marginsAdded(kAssumedWindowFrame)));
}

}  // namespace
}  // namespace orvelo
