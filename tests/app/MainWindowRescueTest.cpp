// Moving the programme output to a display clears the countdown's display choice and
// moves the main window off that display.
#include "app/MainWindowRescue.h"
#include "countdown/CountdownDisplayWindowController.h"
#include "log/Log.h"
#include "settings/AppSettings.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>

#include <memory>

namespace orvelo {
namespace {

// Three screens side by side: Left covers x from 0 to 1919, Middle from 1920 to 3199, Right from
// 3200 on. Each entry holds the name, the number used in display identifiers, the full frame and
// the visible frame. On Middle the last 20 of 720 lines are not visible, so a result there shows
// which of the two frames was used. A test may replace the list.
class FakeScreens final : public ScreenProvider {
public:
    QList<ScreenInfo> connectedScreens() const override { return screens; }
    QList<ScreenInfo> screens{
        {"Left", 1, QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)},
        {"Middle", 2, QRect(1920, 0, 1280, 720), QRect(1920, 0, 1280, 700)},
        {"Right", 3, QRect(3200, 0, 1920, 1080), QRect(3200, 0, 1920, 1080)},
    };
};

// Assigning the output setting is what drives these tests: AppSettings calls the rescue set here,
// which looks up the programme's screen and moves the window off it.
class MainWindowRescueTest : public ::testing::Test {
protected:
    MainWindowRescueTest() {
        settings.setMainWindowRescue([this] {
            // Noted before the screen is looked up, so the list records each call of the rescue,
            // including one that moves nothing.
            rescueThreads.append(QThread::currentThread());
            if (const auto screen = rescue.programOutputScreen()) rescue.evictMainWindow(*screen);
        });
    }

    // The window is not shown, so its geometry is exactly what was set, without a title bar or
    // borders. The rescue is never handed this window and has to find it by itself; the title
    // decides whether it is taken for the main one.
    std::unique_ptr<QWidget> windowAt(const QString& title, const QRect& geometry) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(title);
        window->setGeometry(geometry);
        return window;
    }

    // The order matters: the settings need the store, and the rescue refers to the settings and
    // the screens.
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    FakeScreens screens;
    MainWindowRescue rescue{settings, screens};
    QList<QThread*> rescueThreads;
    log::Recorder recorder;
};

TEST_F(MainWindowRescueTest, ProgramOutputScreenNeedsADisplayIdentifierOfAConnectedScreen) {
    // A match needs the display prefix, a plain number right after it and a connected screen of
    // that number. display:9 is well formed but names no screen; a letter, a space or a sign
    // before the digits is refused.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"display:2", "Middle"},      {"display:3", "Right"},       {"display:9", std::nullopt},
        {"display:", std::nullopt},   {"display:x2", std::nullopt}, {"display: 2", std::nullopt},
        {"display:-1", std::nullopt}, {"bmd:2", std::nullopt},      {"", std::nullopt},
    };
    for (const auto& [identifier, expected] : cases) {
        settings.selectedOutputStableID.set(QString::fromUtf8(identifier));
        const auto screen = rescue.programOutputScreen();
        EXPECT_EQ(screen ? std::optional(screen->name) : std::nullopt, expected) << identifier;
    }
}

TEST_F(MainWindowRescueTest, MovingOutputToADisplayResetsCountdownAndEvictsTheWindow) {
    // At 1600 × 900 the window is larger than Middle's visible frame in both directions, so it has
    // to be shrunk as well as moved.
    auto window = windowAt("ORVELO", QRect(100, 100, 1600, 900));
    // Set before the output, so that there is a choice to clear. Zero stands for no display
    // selected, and the stored value must follow.
    settings.countdownDisplayID.set(5);
    settings.selectedOutputStableID.set("display:1");

    EXPECT_EQ(settings.countdownDisplayID.value(), 0);
    EXPECT_EQ(fixture.store().integerValue("appSettings.countdown.displayID"), 0);
    // The first screen that is neither covered nor the programme: Middle, 1280 × 700 visible.
    EXPECT_EQ(window->geometry(), QRect(1920, 0, 1280, 700));
    EXPECT_EQ(recorder.linesTagged("[COUNTDOWN-DISPLAY]"),
              (std::vector<std::string>{
                  "[COUNTDOWN-DISPLAY] program output moved to display:1 — countdown display reset to Not selected",
                  "[COUNTDOWN-DISPLAY] main window evicted from covered display → Middle"}));
}

TEST_F(MainWindowRescueTest, SameOrNonDisplayOutputOnlyStores) {
    auto window = windowAt("ORVELO", QRect(100, 100, 800, 600));
    // This first move to the display resets the countdown and shifts the window. The lines after
    // it put everything back, so only the three later assignments are judged.
    settings.selectedOutputStableID.set("display:1");
    window->setGeometry(100, 100, 800, 600);
    settings.countdownDisplayID.set(7);
    recorder.clear();
    rescueThreads.clear();

    QSignalSpy written(&fixture.store(), &UserDefaults::keyWritten);
    settings.selectedOutputStableID.set("display:1");
    settings.selectedOutputStableID.set("bmd:12345");
    settings.selectedOutputStableID.set("aja:Kona 5:0");
    // Three writes for three assignments: the unchanged value is stored again too, although it
    // sets off no rescue.
    EXPECT_EQ(written.count(), 3);
    EXPECT_EQ(settings.countdownDisplayID.value(), 7);
    EXPECT_TRUE(rescueThreads.isEmpty());
    EXPECT_EQ(window->geometry(), QRect(100, 100, 800, 600));
    EXPECT_TRUE(recorder.lines().empty());
}

TEST_F(MainWindowRescueTest, OnlyTheMainWindowTouchingTheProgrammeScreenMoves) {
    struct Case {
        const char* title;
        QRect geometry;
        bool moves;
    };
    // The second window spans x from 1800 to 2199: 120 columns lie on Left and the rest on Middle.
    // Touching the programme's screen is enough to be moved.
    const Case cases[] = {
        {"ORVELO", QRect(1950, 50, 400, 300), false},               // already elsewhere
        {"ORVELO — Show.orvelo", QRect(1800, 50, 400, 300), true},  // overlaps the programme screen
        {"ORVELO Settings", QRect(100, 100, 400, 300), false},      // a Settings window is not the main window
        {"", QRect(100, 100, 400, 300), true},                      // untitled falls back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Cleared in each round, since assigning the same display again would not call the rescue.
        // The window of the previous round is already destroyed, so there is one candidate at a
        // time.
        settings.selectedOutputStableID.set("");
        auto window = windowAt(c.title, c.geometry);
        settings.selectedOutputStableID.set("display:1");
        EXPECT_EQ(window->geometry() != c.geometry, c.moves);
    }
}

TEST_F(MainWindowRescueTest, NoOtherScreenLeavesTheWindowAlone) {
    // Only the programme's own screen remains, which leaves nowhere to move to.
    screens.screens = {screens.screens.first()};
    auto window = windowAt("ORVELO", QRect(100, 100, 800, 600));
    settings.selectedOutputStableID.set("display:1");
    EXPECT_EQ(window->geometry(), QRect(100, 100, 800, 600));
}

TEST_F(MainWindowRescueTest, AssignmentOffTheMainThreadRescuesOnTheMainThread) {
    auto window = windowAt("ORVELO", QRect(100, 100, 800, 600));
    std::unique_ptr<QThread> worker(QThread::create([this] { settings.selectedOutputStableID.set("display:1"); }));
    worker->start();
    // The main thread is blocked here and turns no event loop, so the rescue asked for by the
    // worker is still queued when the list is checked. It runs in processEvents.
    worker->wait();
    EXPECT_TRUE(rescueThreads.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(rescueThreads.size(), 1);
    EXPECT_EQ(rescueThreads.first(), QThread::currentThread());
    EXPECT_TRUE(QRect(1920, 0, 1280, 720).contains(window->geometry()));
}

// The countdown's takeover covers a display too: the main window is kept off it.
class CountdownCoverTest : public MainWindowRescueTest {
protected:
    CountdownCoverTest() {
        // The two objects need each other: the countdown evicts through the rescue, and the rescue
        // asks the countdown which screen it covers. The callback uses a member built after the
        // countdown, which is sound because it runs only on a takeover.
        countdown.setMainWindowEviction([this](const ScreenInfo& covered) { coveringRescue.evictMainWindow(covered); });
        settings.countdownDisplayEnabled.set(true);
    }

    // The countdown is enabled by the constructor; storing the display and applying it again
    // starts the takeover.
    void takeOver(qint64 displayID) {
        settings.countdownDisplayID.set(displayID);
        countdown.reapply();
    }

    // A shown window's frame is its title bar and borders: that is what is centred.
    static bool isCentredIn(const QWidget& window, const QRect& visible) {
        const QRect frame = window.frameGeometry();
        // A distance of up to 2 pixels allows for rounding when the centre is halved. The size
        // must stay 800 × 600, as the window fits the visible frames it is moved to.
        return visible.contains(frame) && (frame.center() - visible.center()).manhattanLength() <= 2 &&
               window.size() == QSize(800, 600);
    }

    CountdownDisplayWindowController countdown{settings, screens, nullptr};
    MainWindowRescue coveringRescue{settings, screens, &countdown};
};

TEST_F(CountdownCoverTest, TheTakeoverMovesTheMainWindowOffItsDisplayFirst) {
    auto window = windowAt("ORVELO", QRect(100, 100, 800, 600));
    window->show();
    takeOver(1);
    EXPECT_TRUE(isCentredIn(*window, QRect(1920, 0, 1280, 700))) << "Middle's visible frame";
    ASSERT_TRUE(countdown.coveredScreen());
    EXPECT_EQ(countdown.coveredScreen()->name, "Left");
    const auto lines = recorder.linesTagged("[COUNTDOWN-DISPLAY]");
    // Checked with an assertion because the lines are then read by index. Their order shows that
    // the window is moved before the takeover is shown.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[COUNTDOWN-DISPLAY] takeover proceeding — main window 'ORVELO' visible on Left");
    EXPECT_EQ(lines[1], "[COUNTDOWN-DISPLAY] main window evicted from covered display → Middle");
    // Looks for the text at position 0 only, so the line has to begin with it and may end in any
    // way.
    EXPECT_EQ(lines[2].rfind("[COUNTDOWN-DISPLAY] takeover shown on display 1 — ", 0), 0u) << lines[2];
}

TEST_F(CountdownCoverTest, AtLaunchTheMainWindowLeavesTheCountdownDisplayThenTheProgrammeDisplay) {
    // Right becomes the programme's screen while the window is still to be made, and the takeover
    // then goes to Middle. Left is the one screen free for the window.
    settings.selectedOutputStableID.set("display:3");
    auto window = windowAt("ORVELO", QRect(100, 100, 800, 600));
    window->show();
    takeOver(2);
    window->setGeometry(2000, 100, 800, 600);  // dragged onto the countdown's display
    recorder.clear();

    coveringRescue.rescueAtLaunch();
    EXPECT_EQ(window->geometry(), QRect(2000, 100, 800, 600)) << "on the next turn of the main loop";
    // The rescue waits for a turn of the event loop, so the window moves here and not in the call
    // above.
    QCoreApplication::processEvents();
    // Neither Middle (countdown) nor Right (programme): Left.
    EXPECT_TRUE(isCentredIn(*window, QRect(0, 25, 1920, 1055))) << "Left's visible frame";
    EXPECT_EQ(recorder.linesTagged("[COUNTDOWN-DISPLAY]"),
              std::vector<std::string>{"[COUNTDOWN-DISPLAY] main window evicted from covered display → Left"});
}

TEST_F(CountdownCoverTest, AHiddenTakeoverCoversNothing) {
    auto window = windowAt("ORVELO", QRect(100, 100, 800, 600));
    window->show();
    takeOver(2);
    countdown.hide();
    EXPECT_FALSE(countdown.coveredScreen());
    // At x = 2000 the window lies on Middle, the display of the hidden takeover, and still has to
    // stay where it is.
    window->setGeometry(2000, 100, 800, 600);
    coveringRescue.rescueAtLaunch();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->geometry(), QRect(2000, 100, 800, 600));
}

TEST(StableDisplayNumber, IsFixedNonZeroAndTellsScreensApart) {
    // Fixed across runs and releases: a stored output names its screen by this number.
    EXPECT_EQ(stableDisplayNumber("HDMI-1", "ABC123"), 518653563u);
    // Each pair differs in one part only, so both the connector and the second text must enter the
    // number.
    EXPECT_NE(stableDisplayNumber("HDMI-1", "ABC123"), stableDisplayNumber("HDMI-2", "ABC123"));
    EXPECT_NE(stableDisplayNumber("HDMI-1", "ABC123"), stableDisplayNumber("HDMI-1", "ABC124"));
    // Zero means no display selected in the countdown's setting, so no screen may be given it,
    // even one that reports neither text.
    EXPECT_NE(stableDisplayNumber("", ""), 0u);
}

}  // namespace
}  // namespace orvelo
