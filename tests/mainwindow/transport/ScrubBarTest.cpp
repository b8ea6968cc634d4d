// The scrub bar and the playhead overlay as widgets of their own, offscreen: where frames lie
// across the width, what a press, a tap and a drag report, and where the overlay puts the
// fill and the thumb for an engine frame.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <string>
#include <vector>

#include "mainwindow/transport/PlayheadOverlay.h"
#include "mainwindow/transport/ScrubBar.h"
#include "mainwindow/transport/ScrubGeometry.h"

namespace orvelo {
namespace {

// Pointer positions become frames and frames become positions, first in the bare geometry, then
// through mouse events sent to a real bar, and last in the overlay that reads the engine's frame
// through a callback. Nearly all of it uses a width of 200 and a last frame of 100, so one frame
// is two points and results can be checked by halving. The bar reports through three callbacks and
// the frameEdited signal. The overlay takes marks and a size first, and places its fill and thumb
// once active.
TEST(ScrubGeometry, FramesAcrossTheWidth) {
    struct Case {
        const char* name;
        ScrubGeometry geometry;
        double pointerX;
        double frame;
    };
    // The pointer is held to the bar before scaling, so 260 counts as 200 and gives frame 100. At
    // 101 the sum is 101 / 200 * 100 = 50.5, which rounds to 51. A last frame of 0 or a width of 0
    // gives frame 0.
    const Case table[] = {
        {"the far left", {200, 100, {}, {}}, 0, 0},
        {"the right end", {200, 100, {}, {}}, 200, 100},
        {"beyond the right end", {200, 100, {}, {}}, 260, 100},
        {"left of the bar", {200, 100, {}, {}}, -40, 0},
        {"50.5 goes away from zero", {200, 100, {}, {}}, 101, 51},
        {"a one-frame clip always gives 0", {200, 0, {}, {}}, 150, 0},
        {"a two-frame clip", {200, 1, {}, {}}, 150, 1},
        {"no width yet", {0, 100, {}, {}}, 50, 0},
    };
    for (const Case& c : table) EXPECT_EQ(c.geometry.frameAt(c.pointerX), c.frame) << c.name;

    // One trim is enough for a region, and a missing IN counts as the left end. OUT at frame 50
    // lies at 50 / 100 * 200 = 100, so a playhead at 160 still fills 100.
    const ScrubGeometry onlyOut{200, 100, std::nullopt, 50.0};
    EXPECT_TRUE(onlyOut.hasRegion());
    EXPECT_EQ(onlyOut.inX(), 0) << "the IN triangle sits at the left end";
    EXPECT_EQ(onlyOut.outX(), 100);
    EXPECT_EQ(onlyOut.fillWidth(160), 100) << "the fill stops at OUT";
    // Frames outside the clip are held to its ends: -5 lies at 0 and 500 at 200.
    const ScrubGeometry plain{200, 100, {}, {}};
    EXPECT_EQ(plain.xOf(-5), 0);
    EXPECT_EQ(plain.xOf(500), 200);
    EXPECT_EQ(plain.fillWidth(80), 80);
}

// Records what the bar reports, in order.
struct Recorder {
    std::vector<std::string> calls;
    // The callbacks keep a pointer to this recorder, so it has to stay where it is while the bar
    // receives events.
    void attach(ScrubBar& bar) {
        bar.onScrubBegan = [this] { calls.push_back("began"); };
        bar.onScrubChanged = [this](double f) { calls.push_back("changed " + std::to_string(int(f))); };
        bar.onScrubEnded = [this](double f) { calls.push_back("ended " + std::to_string(int(f))); };
    }
};

TEST(ScrubBarPress, TapsAndDragsReportAsTheSlopSays) {
    struct Case {
        const char* name;
        std::vector<int> moves;  // pointer x after the press at 50
        std::vector<std::string> calls;
    };
    // The slop is measured from the press at 50. A move to 52 reports no change, though the
    // release still ends on 52 / 2 = 26, while 53 starts a drag with 26.5 rounded to 27. Once
    // dragging, the slop no longer counts, so coming back to 51 reports 26.
    const Case table[] = {
        {"a tap", {}, {"began", "ended 25"}},
        {"a move of 2 points stays a tap", {52}, {"began", "ended 26"}},
        {"a move of 3 points is a drag", {53, 60}, {"began", "changed 27", "changed 30", "ended 30"}},
        {"once a drag, back near the start still reports", {60, 51}, {"began", "changed 30", "changed 26", "ended 26"}},
    };
    for (const Case& c : table) {
        ScrubBar bar;
        bar.resize(200, ScrubBar::kHitHeight);
        bar.setMarks(100, std::nullopt, std::nullopt, {});
        Recorder recorder;
        recorder.attach(bar);
        std::vector<double> written;
        QObject::connect(&bar, &ScrubBar::frameEdited, [&](double f) { written.push_back(f); });
        const int y = ScrubBar::kHitHeight / 2;
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(50, y));
        int last = 50;
        for (const int x : c.moves) {
            // The move has no button of its own but names the left one as held, which is how Qt
            // describes a move during a drag.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), bar.mapToGlobal(QPointF(x, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&bar, &move);
            last = x;
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(last, y));
        EXPECT_EQ(recorder.calls, c.calls) << c.name;
        // Press, moves and release each write once, hence the 2 on top of the moves. A move within
        // the slop writes its frame too, although no change is reported for it.
        EXPECT_EQ(written.size(), c.moves.size() + 2) << c.name << ": every pointer event writes the frame";
        EXPECT_EQ(bar.frame(), bar.scrubGeometry().frameAt(last)) << c.name;
        EXPECT_FALSE(bar.isPressed()) << c.name;
    }
}

TEST(ScrubBarPress, AHiddenPlayheadStillTakesPresses) {
    ScrubBar bar;
    bar.resize(200, ScrubBar::kHitHeight);
    bar.setMarks(100, 20.0, 80.0, {0, 50});
    bar.setHidePlayhead(true);
    Recorder recorder;
    recorder.attach(bar);
    // The click lies at the very end of the width and gives frame 100, so OUT at 80 does not hold
    // a press back.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(200, ScrubBar::kHitHeight / 2));
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"began", "ended 100"}));
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
}

TEST(PlayheadOverlayPlacement, FollowsTheEngineFrameWithinTheTrim) {
    struct Case {
        const char* name;
        double maxFrame;
        std::optional<double> in;
        std::optional<double> out;
        std::int64_t engineFrame;
        double fillStart;
        double fillWidth;
        double thumbX;
    };
    // The thumb follows the engine and the fill is cut to the trims. With the engine at 75 the
    // thumb is at 150, while the fill runs from IN at 50 to OUT at 100 and is 50 wide. In a
    // one-frame clip there is nothing to divide by, so frame 0 is the left end and frame 1 the
    // right.
    const Case table[] = {
        {"IN at 25 %, OUT at 50 %, engine at 75 %", 100, 25.0, 50.0, 75, 50, 50, 150},
        {"before IN the fill has no width", 100, 25.0, 50.0, 10, 50, 0, 20},
        {"without trims", 100, {}, {}, 40, 0, 80, 80},
        {"one-frame clip on frame 0", 0, {}, {}, 0, 0, 0, 0},
        {"one-frame clip from frame 1 on", 0, {}, {}, 1, 0, 200, 200},
        {"beyond the clip", 100, {}, {}, 900, 0, 200, 200},
    };
    for (const Case& c : table) {
        // The overlay's callback reads this variable by reference, so it is declared first and
        // outlives the overlay.
        std::int64_t engineFrame = c.engineFrame;
        PlayheadOverlay overlay([&] { return engineFrame; });
        overlay.resize(200, ScrubBar::kHitHeight);
        overlay.setMarks(c.maxFrame, c.in, c.out);
        overlay.setActive(true);
        ASSERT_TRUE(overlay.placement().has_value()) << c.name;
        EXPECT_DOUBLE_EQ(overlay.placement()->fill.left(), c.fillStart) << c.name;
        EXPECT_DOUBLE_EQ(overlay.placement()->fill.width(), c.fillWidth) << c.name;
        EXPECT_DOUBLE_EQ(overlay.placement()->thumbCentre.x(), c.thumbX) << c.name;
        EXPECT_DOUBLE_EQ(overlay.placement()->thumbCentre.y(), ScrubBar::kHitHeight / 2.0) << c.name;
    }
}

TEST(PlayheadOverlayPlacement, ActiveRunsTheTickAndInactiveHidesAtOnce) {
    std::int64_t engineFrame = 10;
    PlayheadOverlay overlay([&] { return engineFrame; });
    overlay.resize(200, ScrubBar::kHitHeight);
    overlay.setMarks(100, std::nullopt, std::nullopt);
    // With this attribute Qt passes mouse events by the overlay, so it cannot take presses from
    // what lies beneath.
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(overlay.isTicking());

    overlay.setActive(true);
    overlay.setActive(true);
    EXPECT_TRUE(overlay.isTicking());
    // Nothing tells the overlay about the new frame. The thumb can reach 50 / 100 * 200 = 100 by
    // the tick asking the callback again, and the wait below keeps the event loop running for it.
    engineFrame = 50;
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.placement() && overlay.placement()->thumbCentre.x() == 100; }));

    overlay.setActive(false);
    EXPECT_FALSE(overlay.isTicking());
    EXPECT_FALSE(overlay.isShowing());

    PlayheadOverlay tiny([&] { return engineFrame; });
    tiny.resize(8, ScrubBar::kHitHeight);
    tiny.setActive(true);
    EXPECT_FALSE(tiny.isShowing()) << "8 points wide is below its least size";
}

}  // namespace
}  // namespace orvelo
