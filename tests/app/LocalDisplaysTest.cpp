// The attached screens as the output snapshot names them: Qt's own screens on the test's
// platform, and a provider's screens that Qt does not know or that have no size.
#include "app/LocalDisplays.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace orvelo {
namespace {

// A provider whose list is set at construction, so a test can feed localDisplays screens that the
// platform does not have. The cases below pass either this or Qt's own provider and compare whole
// LocalDisplay values, so a change in any one field fails them.
class FixedScreens final : public ScreenProvider {
public:
    explicit FixedScreens(QList<ScreenInfo> screens) : screens_(std::move(screens)) {}
    QList<ScreenInfo> connectedScreens() const override { return screens_; }

private:
    QList<ScreenInfo> screens_;
};

TEST(LocalDisplays, NamesQtsScreensWithTheirNumberSizeAndTheMainOne) {
    QtScreenProvider qtScreens;
    const std::vector<OutputParity::LocalDisplay> displays = localDisplays(qtScreens);

    ASSERT_EQ(displays.size(), size_t(QGuiApplication::screens().size()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Qt gives geometry in device-independent units, so the ratio turns it into real pixels:
    // 1280x720 at ratio 2 becomes 2560x1440.
    const QSize pixels = primary->geometry().size() * primary->devicePixelRatio();
    const OutputParity::LocalDisplay expected{
        .id = stableDisplayNumber(primary->name(), primary->serialNumber()),
        .name = primary->name(),
        .pixels = QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height()),
        .isPrimary = true,
    };
    // Searched for rather than compared at index 0, so the main screen may stand anywhere in the
    // list.
    EXPECT_NE(std::find(displays.begin(), displays.end(), expected), displays.end());
    // The search alone would still pass if a second screen were also marked as the main one.
    EXPECT_EQ(std::count_if(displays.begin(), displays.end(), [](const auto& display) { return display.isPrimary; }),
              1);
}

TEST(LocalDisplays, AScreenWithoutASizeHasNoPixelsAndAnUnknownOneIsNotTheMain) {
    // The second screen's two frames differ in height, so the expected 1280x720 proves that the
    // full frame is measured, not the visible 1280x700.
    const FixedScreens screens({{.name = QStringLiteral("HDMI-9"), .displayNumber = 9, .frame = {}, .visibleFrame = {}},
                                {.name = QStringLiteral("DP-9"),
                                 .displayNumber = 10,
                                 .frame = QRect(0, 0, 1280, 720),
                                 .visibleFrame = QRect(0, 0, 1280, 700)}});

    // Comparing whole vectors also fixes the order as the provider's own, and an empty frame must
    // give empty text, not "0x0".
    EXPECT_EQ(localDisplays(screens), (std::vector<OutputParity::LocalDisplay>{
                                          {.id = 9, .name = "HDMI-9", .pixels = "", .isPrimary = false},
                                          {.id = 10, .name = "DP-9", .pixels = "1280x720", .isPrimary = false},
                                      }));
}

}  // namespace
}  // namespace orvelo
