// The full-screen countdown: which screen it covers, when it waits for the main window,
// what it logs, how it follows screens, and when Esc clears the display choice.
#include "countdown/CountdownDisplayWindowController.h"
#include "log/Log.h"
#include "settings/AppSettings.h"

#include "ManualTime.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// Drives a real controller with a made-up list of screens, stepped time and settings from a test
// store, then checks the window's geometry, the logged lines and the eviction calls. A test stores
// a display number and calls reapply through choose; the controller reads the connected screens
// from this provider and takes over the one with that number, provided the main window is visible.
// Tests edit the public list directly and then emit Qt's own screen signals, so the list has to be
// changed before the signal is sent. The fixture's members are shared by the steps of one test,
// and the recorder is cleared between steps.
class FakeScreens final : public ScreenProvider {
public:
    QList<ScreenInfo> connectedScreens() const override { return screens; }
    // The numbers 11, 22 and 33 differ from the list positions, so a mix-up of number and index
    // would show. The two rectangles of Left and Middle differ as well, so a window sized to the
    // wrong one fails covers().
    QList<ScreenInfo> screens{
        {"Left", 11, QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1055)},
        {"Middle", 22, QRect(1920, 0, 1280, 720), QRect(1920, 0, 1280, 700)},
        {"Right", 33, QRect(3200, 0, 1920, 1080), QRect(3200, 0, 1920, 1080)},
    };
};

// A window that counts the key presses that reach it.
class KeyCountingWindow final : public QWidget {
public:
    int presses = 0;

protected:
    // A press that is swallowed before delivery never gets here and leaves presses unchanged,
    // which is how the Esc tests tell a handled key from one passed on.
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        QWidget::keyPressEvent(event);
    }
};

// The members are built in the order of their declaration: the settings need the store, and the
// controller needs the settings, the screens and the counter used by its factory. Keep the
// controller below them when adding members.
class CountdownDisplayTest : public ::testing::Test {
protected:
    // The eviction callback only notes the name of the covered screen and moves nothing, so the
    // main window stays where a test put it. The display is enabled here, which leaves the tests
    // only the number to choose.
    CountdownDisplayTest() {
        controller.setMainWindowEviction([this](const ScreenInfo& covered) { evictedFrom.append(covered.name); });
        settings.countdownDisplayEnabled.set(true);
    }

    // The operator's main window, shown on the left screen.
    QWidget& showMainWindow() {
        // Each call replaces the previous main window. The geometry lies wholly inside Left, and
        // the title is the name that the expected log lines quote.
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setWindowTitle("ORVELO");
        mainWindow->setGeometry(100, 100, 800, 600);
        mainWindow->show();
        return *mainWindow;
    }

    // Storing the number is not enough by itself: reapply makes the controller act on it.
    void choose(qint64 displayID) {
        settings.countdownDisplayID.set(displayID);
        controller.reapply();
    }

    // True only for a visible window whose geometry equals the screen's frame exactly. The name
    // must be in the list at the time of the call, because the found entry is read without a check
    // for the end.
    bool covers(const QString& screenName) const {
        const QWidget* window = controller.window();
        const auto screen = std::find_if(screens.screens.begin(), screens.screens.end(),
                                         [&](const ScreenInfo& s) { return s.name == screenName; });
        return window && window->isVisible() && window->geometry() == screen->frame;
    }

    std::vector<std::string> lines() const { return recorder.linesTagged("[COUNTDOWN-DISPLAY]"); }

    test::ManualTime time;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    FakeScreens screens;
    int contentsMade = 0;
    // The factory counts its calls, so a test can tell a window that was moved from one that was
    // built again.
    CountdownDisplayWindowController controller{settings, screens, [this] {
                                                    ++contentsMade;
                                                    return new QWidget;
                                                }};
    QStringList evictedFrom;
    std::unique_ptr<QWidget> mainWindow;
    log::Recorder recorder;
};

TEST_F(CountdownDisplayTest, CoversOnlyAScreenWhoseNumberIsConnected) {
    showMainWindow();
    struct Case {
        qint64 stored;
        const char* covered;  // nullptr: no takeover
    };
    const Case cases[] = {
        {22, "Middle"},
        {33, "Right"},
        {0, nullptr},
        {44, nullptr},
        {-22, nullptr},
        {11, "Left"},
        {qint64(1) << 32 | 22, nullptr},  // 22 beyond 32 bits
        {4294967295, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        choose(c.stored);
        if (c.covered) {
            EXPECT_TRUE(covers(c.covered));
            ASSERT_TRUE(controller.coveredScreen());
            EXPECT_EQ(controller.coveredScreen()->name, c.covered);
        } else {
            // Accepts both a window that was never made and one that was made and hidden, since a
            // window stays in existence once a takeover has been shown.
            EXPECT_TRUE(!controller.window() || !controller.window()->isVisible());
            EXPECT_FALSE(controller.coveredScreen());
        }
    }
    EXPECT_EQ(contentsMade, 1) << "one window for the whole run, moved from screen to screen";
}

TEST_F(CountdownDisplayTest, AnUnparsableStoredNumberNamesNoScreen) {
    test::SettingsTestStore stored({{"appSettings.countdown.displayEnabled", true},
                                    {"appSettings.countdown.displayID", QStringLiteral("display 22")}});
    AppSettings storedSettings(stored.store());
    // No content factory is needed, because no window may be made here. The stored text contains
    // digits, but they must not be picked out: the number reads as 0, and not even a deferral is
    // logged.
    CountdownDisplayWindowController fromStore(storedSettings, screens, nullptr);
    showMainWindow();
    fromStore.reapply();
    EXPECT_EQ(fromStore.currentDisplayID(), 0u);
    EXPECT_EQ(fromStore.window(), nullptr);
    EXPECT_TRUE(lines().empty());
}

TEST_F(CountdownDisplayTest, TheWindowIsFramelessOnTopAndLetsInputThrough) {
    showMainWindow();
    choose(22);
    ASSERT_NE(controller.window(), nullptr);
    const Qt::WindowFlags flags = controller.window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(controller.window()->grab().toImage().pixelColor(10, 10), QColor(Qt::black));
}

TEST_F(CountdownDisplayTest, LogsTheTakeoverAndOnlyMovesTheWindowWhenTheFrameChanged) {
    QWidget& main = showMainWindow();
    main.activateWindow();
    // Activation arrives through the event loop, so this waits for it. The "key window kept" line
    // below requires the main window to be active already.
    QTRY_COMPARE(QApplication::activeWindow(), &main);

    choose(22);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "[COUNTDOWN-DISPLAY] takeover proceeding — main window 'ORVELO' visible on Left",
                           "[COUNTDOWN-DISPLAY] takeover shown on display 22 — key window kept ('ORVELO')",
                       }));
    // The callback runs with the screen to be covered even though the main window stands on Left,
    // and it runs again on a repeated takeover that leaves the frame alone.
    EXPECT_EQ(evictedFrom, QStringList{"Middle"});

    recorder.clear();
    choose(22);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "[COUNTDOWN-DISPLAY] takeover proceeding — main window 'ORVELO' visible on Left",
                       }));
    EXPECT_EQ(evictedFrom, (QStringList{"Middle", "Middle"}));

    // With no window of the application active, the main window is made key again.
    recorder.clear();
    QApplication::setActiveWindow(nullptr);
    choose(33);
    EXPECT_TRUE(covers("Right"));
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "[COUNTDOWN-DISPLAY] takeover proceeding — main window 'ORVELO' visible on Left",
                           "[COUNTDOWN-DISPLAY] takeover shown on display 33 — main window reasserted on Left",
                       }));
}

TEST_F(CountdownDisplayTest, WaitsForTheMainWindowEveryThreeTenthsOfASecond) {
    QWidget& main = showMainWindow();
    // A hidden window still exists, so the log says "not visible" and lists it. With no window at
    // all, as in the next test, it says "missing" and the list is empty.
    main.hide();
    choose(22);
    EXPECT_EQ(controller.window(), nullptr);
    const std::string deferred =
        "[COUNTDOWN-DISPLAY] takeover DEFERRED — main window not visible (windows: 'ORVELO'-v)";
    EXPECT_EQ(lines(), std::vector<std::string>{deferred});

    // One millisecond short of the interval nothing may happen. At 300 ms the retry runs, finds
    // the window still hidden, logs the same line and arms the next retry, which the later step of
    // 300 ms reaches.
    time.advance(299ms);
    EXPECT_EQ(lines().size(), 1u);
    time.advance(1ms);
    EXPECT_EQ(lines(), (std::vector<std::string>{deferred, deferred}));

    main.show();
    recorder.clear();
    time.advance(300ms);
    EXPECT_TRUE(covers("Middle"));
    EXPECT_EQ(lines().front(), "[COUNTDOWN-DISPLAY] takeover proceeding — main window 'ORVELO' visible on Left");
    EXPECT_EQ(evictedFrom, QStringList{"Middle"}) << "the main window is moved off before the takeover";
    // A successful takeover must not leave another retry armed.
    EXPECT_EQ(time.pendingTasks(), 0u);
}

TEST_F(CountdownDisplayTest, TheRetryEndsWithHideOrWhenTheSettingIsTurnedOff) {
    choose(22);
    EXPECT_EQ(lines(),
              std::vector<std::string>{"[COUNTDOWN-DISPLAY] takeover DEFERRED — main window missing (windows: )"});
    controller.hide();
    EXPECT_EQ(time.pendingTasks(), 0u);

    choose(22);
    // Turned off while a retry is pending. The second that follows spans three intervals, and in
    // that time no line may be logged and no task may remain.
    settings.countdownDisplayEnabled.set(false);
    recorder.clear();
    time.advance(1s);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(time.pendingTasks(), 0u);
}

TEST_F(CountdownDisplayTest, FollowsScreensAsTheyGoComeAndChange) {
    showMainWindow();
    choose(22);
    ASSERT_TRUE(covers("Middle"));
    const ScreenInfo middle = screens.screens.takeAt(1);
    // The signals need a QScreen as their argument, so the real primary screen stands in. Which
    // screens count as connected comes from the fake list alone.
    QScreen* qtScreen = QGuiApplication::primaryScreen();

    emit qApp->screenRemoved(qtScreen);
    // The removal is checked after a pass of the event loop, whereas the effects of the added
    // screen and the new geometry are expected as soon as the signal returns.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(settings.countdownDisplayID.value(), 22) << "the choice is kept for when the screen returns";

    // Appending puts Middle at the end of the list, which is why last() below refers to it.
    screens.screens.append(middle);
    emit qApp->screenAdded(qtScreen);
    EXPECT_TRUE(covers("Middle"));

    screens.screens.last().frame = QRect(1920, 0, 1920, 1080);
    emit qtScreen->geometryChanged(qtScreen->geometry());
    EXPECT_EQ(controller.window()->geometry(), QRect(1920, 0, 1920, 1080));
}

TEST_F(CountdownDisplayTest, AControllerTheSettingsNeverReachedIgnoresScreenChanges) {
    showMainWindow();
    // The display is enabled, the number is connected and the main window is visible; only the
    // call to reapply is absent, so that alone must keep the screen signal from starting a
    // takeover.
    settings.countdownDisplayID.set(22);
    emit qApp->screenAdded(QGuiApplication::primaryScreen());
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_TRUE(lines().empty());
}

TEST_F(CountdownDisplayTest, EscClearsTheChoiceOnlyWhileADisplayIsChosen) {
    struct Case {
        const char* name;
        bool shownBefore;  // a takeover was shown, so Esc is watched
        bool enabled;
        qint64 displayID;
        Qt::Key key;
        bool clears;
    };
    const Case cases[] = {
        {"takeover shown", true, true, 22, Qt::Key_Escape, true},
        {"display turned off", true, false, 22, Qt::Key_Escape, false},
        {"another key", true, true, 22, Qt::Key_A, false},
        {"never shown", false, true, 22, Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showMainWindow();
        // Ends the Esc watch left by the previous case. Without it "never shown" would still be
        // watched after the earlier takeovers.
        controller.hide();
        if (c.shownBefore) choose(22);
        // Set after the takeover and without reapply, so the key handling has to look at the
        // settings as they are when the key is pressed.
        settings.countdownDisplayEnabled.set(c.enabled);
        settings.countdownDisplayID.set(c.displayID);
        // Whatever window has the focus: here one that is not the main window.
        KeyCountingWindow settingsWindow;
        settingsWindow.setWindowTitle("ORVELO Settings");
        settingsWindow.show();
        QTest::keyClick(&settingsWindow, c.key);
        EXPECT_EQ(settings.countdownDisplayID.value(), c.clears ? 0 : c.displayID);
        EXPECT_EQ(settingsWindow.presses, c.clears ? 0 : 1) << "Esc is swallowed only when it clears";
        // The next pass calls choose before it sets the flag, and a takeover needs the display
        // enabled.
        settings.countdownDisplayEnabled.set(true);
    }
}

TEST_F(CountdownDisplayTest, HideStopsWatchingEsc) {
    showMainWindow();
    choose(22);
    controller.hide();
    KeyCountingWindow other;
    other.show();
    QTest::keyClick(&other, Qt::Key_Escape);
    // The number is still stored and the display still enabled, so it is hide() that lets Esc
    // through, not a cleared choice.
    EXPECT_EQ(settings.countdownDisplayID.value(), 22);
    EXPECT_EQ(other.presses, 1);
    EXPECT_FALSE(controller.window()->isVisible());
}

}  // namespace
}  // namespace orvelo
