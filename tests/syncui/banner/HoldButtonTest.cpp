// The hold-to-confirm button on stepped time: the fill's ticks, the action at a full 2 s
// hold and never at 1.9 s, one action per press however long it is held or the pointer
// moves, a release resetting the fill, and the plain click when hold-to-confirm is off.

#include "ManualTime.h"
#include "settings/AppSettings.h"
#include "syncui/HoldButton.h"

#include "../../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

using namespace std::chrono_literals;

namespace orvelo {
namespace {

class HoldButtonTest : public ::testing::Test {
protected:
    void press() { QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5)); }
    void release() { QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5)); }
    // A pointer movement with the button still down.
    void moveWhilePressed(QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), button.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&button, &move);
    }

    test::ManualTime time;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    int actions = 0;
    HoldButton button{QStringLiteral("Take Local Control (hold)"), QColor(255, 159, 10), [this] { ++actions; },
                      settings};
};

TEST_F(HoldButtonTest, TheFillGrowsByATickAndAReleaseBefore2sRunsNothing) {
    EXPECT_EQ(button.text(), "Take Local Control (hold)");
    press();
    EXPECT_TRUE(button.isHolding());
    time.advance(HoldButton::kTick);
    EXPECT_DOUBLE_EQ(button.progress(), 0.025);
    time.advance(1s - HoldButton::kTick);
    EXPECT_DOUBLE_EQ(button.progress(), 0.5);
    time.advance(900ms);
    EXPECT_NEAR(button.progress(), 0.95, 1e-9);
    release();
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(button.progress(), 0);
    EXPECT_FALSE(button.isHolding());
    // Nothing keeps ticking after the release.
    time.advance(5s);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(time.pendingTasks(), 0u);
}

TEST_F(HoldButtonTest, A2sHoldRunsTheActionOncePerPress) {
    press();
    time.advance(1950ms);
    EXPECT_EQ(actions, 0);
    time.advance(50ms);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button.progress(), 0);
    EXPECT_FALSE(button.isHolding());
    // Held still: no repeat.
    time.advance(5s);
    EXPECT_EQ(actions, 1);
    // Moving while still pressed does not arm a second hold.
    moveWhilePressed(QPoint(8, 6));
    EXPECT_FALSE(button.isHolding());
    time.advance(3s);
    EXPECT_EQ(actions, 1);
    release();

    // A new press is a new hold.
    press();
    time.advance(2s);
    release();
    EXPECT_EQ(actions, 2);
}

TEST_F(HoldButtonTest, MovingDuringAHoldNeitherRestartsNorSpeedsIt) {
    press();
    time.advance(1s);
    for (int step = 0; step < 10; ++step) moveWhilePressed(QPoint(6 + step, 5));
    EXPECT_DOUBLE_EQ(button.progress(), 0.5);
    time.advance(1s);
    EXPECT_EQ(actions, 1);
    release();
}

TEST_F(HoldButtonTest, AClickDoesNothingWhileHoldToConfirmIsOn) {
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    time.advance(3s);
    EXPECT_EQ(actions, 0);
}

TEST_F(HoldButtonTest, HoldToConfirmOffIsASingleClickWithoutTheSuffix) {
    settings.syncHoldToConfirm.set(false);
    EXPECT_EQ(button.text(), "Take Local Control");
    EXPECT_FALSE(button.isProminent());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(time.pendingTasks(), 0u);

    // Switched off in the middle of a hold: the hold ends without acting.
    settings.syncHoldToConfirm.set(true);
    press();
    time.advance(1s);
    settings.syncHoldToConfirm.set(false);
    time.advance(2s);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(button.progress(), 0);
}

TEST_F(HoldButtonTest, AButtonTakenOffTheBarMidHoldDoesNotAct) {
    button.show();
    press();
    time.advance(1950ms);
    button.hide();
    time.advance(1s);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(button.progress(), 0);
    EXPECT_EQ(time.pendingTasks(), 0u);
}

TEST_F(HoldButtonTest, AButtonGoneMidHoldLeavesNoTick) {
    auto gone = std::make_unique<HoldButton>(
        QStringLiteral("Stop Mirroring (hold)"), QColor(48, 209, 88), [this] { ++actions; }, settings);
    QTest::mousePress(gone.get(), Qt::LeftButton, {}, QPoint(3, 3));
    time.advance(1s);
    gone.reset();
    time.advance(2s);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(time.pendingTasks(), 0u);
}

}  // namespace
}  // namespace orvelo
