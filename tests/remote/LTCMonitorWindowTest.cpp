// The "Incoming Timecode" window: what it shows in each state of the receiver, its digits in
// narrow windows, and the one window its controller keeps (pictures of the states:
// scripts/screenshot-remote).

#include "ReceiverWorld.h"
#include "Screenshots.h"
#include "remote/LTCMonitorView.h"
#include "remote/LTCMonitorWindowController.h"
#include "ui/InterfaceScaling.h"

#include <QFontMetricsF>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::kStereoInput;
using test::ReceiverWorld;

// The window watches a receiver fed by scripted devices. Members are built top down and destroyed
// bottom up, so the controller, which is handed the receiver and the store of `world`, goes before
// they do.
class LTCMonitorWindow : public ::testing::Test {
protected:
    // This body runs before the members are destroyed, so the window goes while the controller and
    // the receiver still exist. Deleting a null window does nothing.
    ~LTCMonitorWindow() override { delete controller.window(); }

    // Looked up afresh on each call, because a reopened window has another view. Both pointers are
    // dereferenced unchecked, so show() must come first.
    LTCMonitorView& view() const { return *controller.window()->findChild<LTCMonitorView*>(); }
    void receive() {
        world.listenTo(kStereoInput);
        // The last frame decoded is 10:23:59:11 (the end of the signal withholds the 12th).
        world.playLtc(test::encodeLtc({25, false}, 48000, {10, 23, 59, 0}, 13));
    }

    ReceiverWorld world;
    LTCMonitorWindowController controller{world.receiver, world.store.store()};
};

TEST_F(LTCMonitorWindow, ShowsTheTimecodeBrightWithAGreenDotWhileReceivingAndDimWhenTheSignalStops) {
    controller.show();
    receive();
    LTCMonitorView& shown = view();
    // Thirteen frames run from :00 to :12. The last one decoded is :11, and the receiver publishes
    // a frame advanced by one, hence :12.
    EXPECT_EQ(shown.digitsText(), QStringLiteral("10:23:59:12"));
    EXPECT_EQ(shown.digitsOpacity(), 1.0);
    EXPECT_EQ(shown.dotColor(), QColor(48, 209, 88));
    EXPECT_EQ(shown.statusLine(), QStringLiteral("Receiving LTC · 25 fps"));
    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("ltc-monitor-receiving"));

    // Time is stepped by hand, so the test does not really wait; after 750 ms without frames the
    // receiver must have given up the signal.
    world.time.advance(750ms);
    EXPECT_EQ(shown.digitsText(), QStringLiteral("10:23:59:12")) << "the last timecode stays";
    EXPECT_EQ(shown.digitsOpacity(), 0.35);
    EXPECT_EQ(shown.dotColor(), QColor(255, 255, 255, 140)) << "secondary, on black";
    EXPECT_EQ(shown.statusLine(), QStringLiteral("No LTC signal"));
    test::saveScreenshotIfAsked(*controller.window(), QStringLiteral("ltc-monitor-lost"));
}

TEST_F(LTCMonitorWindow, ShowsDimDashesAndTheStatusAloneWhileTimecodeControlIsOff) {
    // No setting is touched here, so timecode control is at its default, which the status below
    // shows to be off.
    world.receiver.start();
    ReceiverWorld::settle();
    controller.show();
    EXPECT_EQ(view().digitsText(), QStringLiteral("--:--:--:--"));
    EXPECT_EQ(view().digitsOpacity(), 0.35);
    EXPECT_EQ(view().statusLine(), QStringLiteral("TC Control is disabled"));
}

TEST_F(LTCMonitorWindow, ShrinksTheDigitsToKeepTheWholeTimecodeOnOneLine) {
    controller.show();
    receive();
    QWidget& window = *controller.window();
    const QSize sizes[] = {{1200, 400}, {460, 170}, {260, 110}};
    // One above the full size, so the first window may show the digits unscaled; after that each
    // narrower window must give strictly smaller ones.
    double previous = LTCMonitorView::kDigitsPointSize + 1;
    for (const QSize size : sizes) {
        window.resize(size);
        // Lets pending resize and layout events arrive before the view is measured.
        QCoreApplication::processEvents();
        const QFont font = view().digitsFont();
        const double points = designPointSize(font);
        EXPECT_LT(points, previous) << size.width();
        EXPECT_GE(points, LTCMonitorView::kDigitsPointSize * LTCMonitorView::kDigitsMinimumScale);
        const QRect room = view().digitsRect();
        // For the 460 wide window that leaves 460 - 32 = 428.
        EXPECT_EQ(room.width(), size.width() - 32) << "16 points each side";
        // Within a device pixel: hinting rounds each glyph's advance.
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(view().digitsText()), room.width() + 1.0) << size.width();
        previous = points;
    }
}

TEST_F(LTCMonitorWindow, IsOneBlackToolWindowOnTopOfTheGivenSizes) {
    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    controller.show();
    EXPECT_EQ(controller.window(), window) << "a second show keeps the one window";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Incoming Timecode"));
    EXPECT_EQ(window->size(), QSize(460, 170));
    EXPECT_EQ(window->minimumSize(), QSize(260, 110));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->windowType(), Qt::Tool);
    // Five pixels in is left of the digits, which keep 16 points clear, so this samples the
    // background.
    EXPECT_EQ(window->grab().toImage().pixelColor(5, 5), QColor(Qt::black));
}

TEST_F(LTCMonitorWindow, OpensANewWindowAfterACloseWhereTheLastOneWas) {
    controller.show();
    // A QPointer turns null when its widget is destroyed, which a plain pointer could not show.
    QPointer<QWidget> first = controller.window();
    first->setGeometry(120, 140, 600, 220);
    QCoreApplication::processEvents();
    first->close();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Called outside a running event loop, processEvents() can leave deleteLater() requests
    // waiting, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the closed window is released";
    EXPECT_TRUE(world.store.store().contains(QStringLiteral("LTCMonitorWindow")));

    controller.show();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.window()->geometry(), QRect(120, 140, 600, 220));
}

}  // namespace
}  // namespace orvelo
