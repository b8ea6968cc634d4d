// Quick jumps and the review jog on a real clip: the buttons' labels, help and enabled
// states, where a jump lands, that a playing clip goes on playing, what the mirror is
// offered, and that seconds without a frame count are ignored, not relayed.

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <limits>

#include "../../remote/Screenshots.h"
#include "Patience.h"
#include "TransportWorld.h"
#include "mainwindow/transport/ClipRange.h"
#include "mainwindow/transport/JumpButton.h"
#include "mainwindow/transport/JumpController.h"
#include "mainwindow/transport/JumpsRow.h"
#include "mainwindow/transport/ReviewJogRow.h"

namespace orvelo {
namespace {

using std::chrono::milliseconds;
using test::clipRow;
using test::transportClip;

class Jumps : public testing::Test {
protected:
    Jumps() {
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(&quickJumps, 0, Qt::AlignHCenter);
        layout->addWidget(&reviewJog);
        host.resize(640, 90);
        host.setAttribute(Qt::WA_DontShowOnScreen);
        host.show();
    }

    // Cues the clip on a Primary that relays each jump best-effort and jumps itself at once.
    void cue() {
        world.cueOnlyRow(clipRow(transportClip()));
        world.becomeMirroringPrimary(test::TransportWorld::Firing::off);
    }

    test::TransportWorld world;
    JumpController jumps{world.context(), *world.shuttle};
    QWidget host;
    JumpsRow quickJumps{world.playlist, world.settings, jumps, &host};
    ReviewJogRow reviewJog{world.state, world.playlist, jumps, &host};
};

TEST_F(Jumps, QuickJumpsNeedAClipLongerThanTheirSeconds) {
    EXPECT_EQ(quickJumps.button(0)->text(), QString::fromUtf8("\u2212 1:00"));
    EXPECT_EQ(quickJumps.button(2)->text(), QString::fromUtf8("\u2212 0:15"));
    EXPECT_EQ(quickJumps.button(1)->toolTip(), QStringLiteral("Jump to the position with 30 seconds remaining"));
    EXPECT_FALSE(quickJumps.button(2)->isEnabled());
    cue();
    // The clip lasts 2 s: none of the defaults fits; a preset of 1 s does.
    EXPECT_FALSE(quickJumps.button(2)->isEnabled());
    world.settings.jumpPreset3.set(1);
    EXPECT_EQ(quickJumps.button(2)->text(), QString::fromUtf8("\u2212 0:01"));
    EXPECT_TRUE(quickJumps.button(2)->isEnabled());

    QTest::mouseClick(quickJumps.button(2), Qt::LeftButton);
    EXPECT_EQ(world.state.scrubFrame(), 25.0);
    EXPECT_TRUE(world.waitForEngineFrame(25));
    EXPECT_FALSE(world.engineRolling());
    EXPECT_EQ(world.relayedCommands(),
              std::vector<OSCCommand>{OSCCommand::withNumber(OSCCommand::Case::jumpToLast, 1)});
}

TEST_F(Jumps, AJumpKeepsAPlayingClipPlaying) {
    cue();
    ASSERT_TRUE(world.player->play());
    world.settle();
    // 37.5 frames before the end, rounded away from zero.
    jumps.jumpToRemaining(1.5);
    // A busy machine may still publish the frame before the seek landed; the bar then
    // follows the landing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.state.scrubFrame() == 12.0; }, test::kPatienceMs));
    world.advance(milliseconds(120));
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.engineRolling(); }, 5000));
}

TEST_F(Jumps, TheReviewJogShowsInReviewModeAndMovesFromThePlayhead) {
    EXPECT_TRUE(reviewJog.isHidden());
    world.state.setReviewMode(true);
    EXPECT_FALSE(reviewJog.isHidden());
    const std::vector<JumpButton*>& buttons = reviewJog.buttons();
    ASSERT_EQ(buttons.size(), 8u);
    EXPECT_EQ(buttons[3]->text(), QString::fromUtf8("\u22125"));
    EXPECT_EQ(buttons[3]->toolTip(), QStringLiteral("Jump back 5 seconds from the current position"));
    EXPECT_EQ(buttons[7]->toolTip(), QStringLiteral("Jump forward 30 seconds from the current position"));
    EXPECT_FALSE(buttons[0]->isEnabled());

    cue();
    EXPECT_TRUE(buttons[0]->isEnabled());
    test::saveScreenshotIfAsked(host, QStringLiteral("jumps-and-review-jog"));
    world.state.setScrubFrame(10);
    jumps.jumpByOffset(0.5);
    EXPECT_EQ(world.state.scrubFrame(), 23.0);
    // Forward past the end stops on the last frame; back past the start on the first.
    QTest::mouseClick(buttons[4], Qt::LeftButton);
    EXPECT_EQ(world.state.scrubFrame(), 49.0);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(world.state.scrubFrame(), 0.0);
    ASSERT_FALSE(world.relays.empty());
    EXPECT_EQ(world.relays.back().cmd, OSCCommand::withNumber(OSCCommand::Case::jump, -30));

    world.state.setReviewMode(false);
    EXPECT_TRUE(reviewJog.isHidden());
}

TEST_F(Jumps, AFiringPrimaryRelaysJumpsEvenWithoutAClip) {
    world.becomeMirroringPrimary(test::TransportWorld::Firing::on);
    jumps.jumpToRemaining(10);
    jumps.jumpByOffset(-5);
    EXPECT_EQ(world.relayedCommands(),
              (std::vector<OSCCommand>{OSCCommand::withNumber(OSCCommand::Case::jumpToLast, 10),
                                       OSCCommand::withNumber(OSCCommand::Case::jump, -5)}));
}

TEST_F(Jumps, SecondsWithoutAFrameCountAreIgnoredAndNotRelayed) {
    cue();
    world.state.setScrubFrame(20);
    ASSERT_TRUE(world.player->seekToFrame(20));
    world.settle();
    log::Recorder recorder;
    const double badSeconds[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity()};
    for (const double seconds : badSeconds) {
        jumps.jumpToRemaining(seconds);
        jumps.jumpByOffset(seconds);
    }
    EXPECT_TRUE(world.relays.empty());
    // Finite but beyond any frame number: relayed (the Backup ignores it the same way), not seeked.
    jumps.jumpByOffset(1e300);
    EXPECT_EQ(world.relays.size(), 1u);
    EXPECT_EQ(world.state.scrubFrame(), 20.0);
    EXPECT_EQ(world.engineFrame(), 20);
    const std::vector<std::string> lines = recorder.linesTagged("[TRANSPORT]");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Ignoring") != std::string::npos; }),
              7);
}

}  // namespace
}  // namespace orvelo
