// A page's host window is kept beside every screen, whatever their layout.

#include <gtest/gtest.h>

#include "web/WebHostPlacement.h"

namespace orvelo {
namespace {

TEST(WebHostPlacement, TheHostWindowLiesLeftOfEveryScreen) {
    struct Case {
        const char* name;
        std::vector<QRect> screens;
        QPoint origin;
    };
    const QSize page(1920, 1080);
    const Case cases[] = {
        {"one screen", {QRect(0, 0, 1920, 1200)}, QPoint(-1984, 0)},
        {"a second screen to the left, higher",
         {QRect(0, 0, 1920, 1080), QRect(-2560, -360, 2560, 1440)},
         QPoint(-4544, -360)},
        {"a second screen to the right", {QRect(0, 0, 1920, 1080), QRect(1920, 0, 3840, 2160)}, QPoint(-1984, 0)},
        {"no screen", {}, QPoint(-1984, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint origin = WebHostPlacement::offScreenOrigin(c.screens, page);
        EXPECT_EQ(origin, c.origin);
        for (const QRect& screen : c.screens) EXPECT_FALSE(QRect(origin, page).intersects(screen));
    }
}

}  // namespace
}  // namespace orvelo
