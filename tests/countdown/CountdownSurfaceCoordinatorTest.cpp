// The countdown surfaces follow the settings once at start and then once per burst of
// changes (80 ms after the last), each step in order and regardless of the others; the
// floating window is hidden by the setting but forgotten, and the setting turned off, when
// the operator closes it, not when the application's quit closes it.
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownFloatingWindowController.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "settings/AppSettings.h"

#include "ManualTime.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// Checks when surface settings turn into calls and what those calls do to a real window. One
// fixture replaces the coordinator's callbacks with recorders that append a line of text to a
// shared list, so call order and arguments can be compared as strings. The other routes the
// floating callback to a real window controller and reads back the window and the setting. In
// both, a test writes settings and then advances the manual clock, because a change reaches the
// surfaces only once the debounce has elapsed.
class CountdownCoordinator : public testing::Test {
protected:
    CountdownCoordinator() {
        CountdownSurfaces& surfaces = coordinator.surfaces();
        surfaces.floating = [this](bool enabled) { calls.push_back(QStringLiteral("floating %1").arg(enabled)); };
        surfaces.display = [this](quint32 id, bool show) {
            calls.push_back(QStringLiteral("display %1 %2").arg(id).arg(show));
        };
        surfaces.web = [this](bool enabled, quint16 port, const QString& interfaceIP) {
            calls.push_back(QStringLiteral("web %1 %2 %3").arg(enabled).arg(port).arg(interfaceIP));
        };
        surfaces.bmd = [this](bool enabled, const QString& subDevice, bool use5994) {
            calls.push_back(QStringLiteral("bmd %1 %2 %3").arg(enabled).arg(subDevice).arg(use5994));
        };
    }

    test::ManualTime time;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownSurfaceCoordinator coordinator{settings};
    QStringList calls;
};

TEST_F(CountdownCoordinator, AppliesEverySurfaceInOrderAtStartThenOncePerBurst) {
    settings.countdownFloatingEnabled.set(false);
    settings.countdownDisplayEnabled.set(true);
    // Display 0 stands for no display here: although the display is enabled, the expected call is
    // "display 0 0", with show false.
    settings.countdownDisplayID.set(0);
    settings.countdownWebEnabled.set(true);
    settings.countdownWebPort.set(8080);
    settings.countdownWebInterface.set(QStringLiteral("192.168.1.4"));
    settings.countdownBMDEnabled.set(false);
    settings.countdownBMDSubDevice.set(QStringLiteral("bmd-1"));
    settings.countdownBMDUse5994.set(true);
    // One second is far longer than the 80 ms debounce, so an apply scheduled by the writes above
    // would already have shown up in the list.
    time.advance(1s);
    EXPECT_TRUE(calls.isEmpty()) << "nothing before start()";

    coordinator.start();
    // The second start() must add nothing: the exact comparison below would fail on eight entries
    // instead of four.
    coordinator.start();
    EXPECT_EQ(calls, (QStringList{"floating 0", "display 0 0", "web 1 8080 192.168.1.4", "bmd 0 bmd-1 1"}))
        << "enabled with display 0 hides";

    calls.clear();
    settings.countdownFloatingEnabled.set(true);
    time.advance(50ms);
    settings.countdownFloatingEnabled.set(false);
    // The first change is now 129 ms old and the second 79 ms old. An empty list therefore proves
    // that the second change restarted the wait; the next millisecond completes 80.
    time.advance(79ms);
    EXPECT_TRUE(calls.isEmpty());
    time.advance(1ms);
    EXPECT_EQ(calls.size(), 4);
    EXPECT_EQ(calls.value(0), QStringLiteral("floating 0")) << "one apply, with the final value";
    time.advance(1s);
    EXPECT_EQ(calls.size(), 4);

    calls.clear();
    settings.countdownFloatingEnabled.set(true);
    time.advance(80ms);
    // Negating the current value makes this a real change whatever the default is.
    settings.oscEnabled.set(!settings.oscEnabled.value());
    time.advance(80ms);
    EXPECT_EQ(calls.filter(QStringLiteral("floating")), (QStringList{"floating 1", "floating 1"}))
        << "an unrelated change fronts the enabled floating window again";
}

TEST_F(CountdownCoordinator, PassesOnlyNumbersTheSurfacesCanTake) {
    struct Case {
        qint64 displayID;
        qint64 port;
        const char* display;
        const char* web;
    };
    // 4294967295 is the largest quint32 and passes unchanged; one more no longer fits and becomes
    // display 0, hidden, as does -3. Ports are clamped instead: 70000 becomes 65535 and -1 becomes
    // 0. The web strings end in a space because the interface is empty.
    const Case cases[] = {
        {7, 80, "display 7 1", "web 0 80 "},
        {4294967295, 65535, "display 4294967295 1", "web 0 65535 "},
        {4294967296, 70000, "display 0 0", "web 0 65535 "},
        {-3, -1, "display 0 0", "web 0 0 "},
    };
    settings.countdownDisplayEnabled.set(true);
    settings.countdownWebEnabled.set(false);
    settings.countdownWebInterface.set(QString());
    coordinator.start();
    for (const Case& c : cases) {
        calls.clear();
        // Both writes fall into one burst, so the list holds a single apply when it is read.
        settings.countdownDisplayID.set(c.displayID);
        settings.countdownWebPort.set(c.port);
        time.advance(80ms);
        // Index 1 is display and 2 is web, from the fixed order floating, display, web, bmd.
        // value() yields an empty string for a missing entry, so a lost call fails the comparison
        // instead of reading past the end.
        EXPECT_EQ(calls.value(1), QLatin1String(c.display));
        EXPECT_EQ(calls.value(2), QLatin1String(c.web));
    }
}

TEST_F(CountdownCoordinator, AnUnsetSurfaceIsSkipped) {
    // An empty callback must not end the apply: web comes after display and still has to be
    // called.
    coordinator.surfaces().display = nullptr;
    coordinator.surfaces().bmd = nullptr;
    coordinator.start();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("floating")));
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("web")));
}

class FloatingCountdown : public testing::Test {
protected:
    FloatingCountdown() {
        coordinator.surfaces().floating = [this](bool enabled) {
            if (enabled)
                floating.show();
            else
                floating.hide();
        };
        coordinator.start();
    }
    // A window the operator closed deletes itself later: it goes with the case that closed it,
    // not into the next case's list of the application's windows.
    ~FloatingCountdown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Advances by exactly the debounce, so the apply has run when this returns and callers can
    // check the window at once.
    void turn(bool enabled) {
        settings.countdownFloatingEnabled.set(enabled);
        time.advance(CountdownSurfaceCoordinator::kApplyDebounce);
    }

    test::ManualTime time;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
    // Declared before the coordinator, so it is destroyed after it and the floating callback keeps
    // a live target for the coordinator's whole life.
    CountdownFloatingWindowController floating{engine, settings, fixture.store()};
    CountdownSurfaceCoordinator coordinator{settings};
};

TEST_F(FloatingCountdown, TheSettingHidesTheSameWindowAndTheCloseButtonTurnsItOff) {
    EXPECT_EQ(floating.window(), nullptr);
    turn(true);
    QWidget* window = floating.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Countdown"));
    EXPECT_EQ(window->minimumSize(), QSize(220, 110));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // This frame must survive both the hide and show below and the later close, after which a new
    // window takes it up.
    window->setGeometry(QRect(130, 140, 500, 200));

    turn(false);
    EXPECT_EQ(floating.window(), window) << "only hidden";
    EXPECT_FALSE(window->isVisible());
    turn(true);
    EXPECT_EQ(floating.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(130, 140, 500, 200));

    window->close();
    EXPECT_FALSE(settings.countdownFloatingEnabled.value());
    EXPECT_EQ(floating.window(), nullptr);
    // Closing changed the setting, which is itself a change to apply; waiting lets that apply run.
    time.advance(1s);
    EXPECT_EQ(floating.window(), nullptr) << "the apply after the close finds nothing to show";

    turn(true);
    ASSERT_NE(floating.window(), nullptr);
    // Compares addresses only; the closed window is not used any more.
    EXPECT_NE(floating.window(), window);
    EXPECT_EQ(floating.window()->geometry(), QRect(130, 140, 500, 200)) << "the saved frame";
}

// A window of the application that will not be closed: it turns a quit down.
class RefusesToClose final : public QWidget {
protected:
    // Qt keeps a window open when its close event is ignored, and a refused close cancels the
    // quit.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Asks the application to quit while its event loop runs, and ends the loop whether or not
// the quit went through.
void quitWhileRunning() {
    // The zero timer fires only once exec() is running, since a quit requested before that has no
    // loop to end. exit(0) ends the loop directly, without asking the windows.
    QTimer::singleShot(0, qApp, [] {
        QCoreApplication::quit();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

TEST_F(FloatingCountdown, TheQuitsCloseLeavesItOnAndAfterARefusedQuitTheOperatorsCloseTurnsItOff) {
    turn(true);
    // A QPointer turns null if the quit deletes the window, where a plain pointer would dangle.
    const QPointer<QWidget> window = floating.window();
    quitWhileRunning();
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "closed on the way out";
    EXPECT_TRUE(settings.countdownFloatingEnabled.value());
    // A second AppSettings on the same store shows what was written there, not just what the first
    // object holds in memory.
    EXPECT_TRUE(AppSettings(fixture.store()).countdownFloatingEnabled.value()) << "as the next run reads it";

    RefusesToClose other;
    other.show();
    // Shown directly because the setting is still on after the first quit.
    floating.show();
    quitWhileRunning();
    ASSERT_TRUE(other.isVisible()) << "the quit was turned down";
    QCoreApplication::processEvents();
    // The refused quit may have closed this window before the other one objected, so it is shown
    // again for the operator's close.
    floating.show();
    ASSERT_NE(floating.window(), nullptr);
    floating.window()->close();
    EXPECT_FALSE(settings.countdownFloatingEnabled.value()) << "the operator's close, once the quit was over";
}

TEST_F(FloatingCountdown, ANewRunOpensTheWindowAtTheSavedFrame) {
    turn(true);
    floating.window()->setGeometry(QRect(60, 70, 460, 190));
    floating.hide();
    // The first controller's window was only hidden, so its frame has to be in the store by the
    // time hide() returns. The second controller stands in for a restart by reading the same
    // store.
    CountdownFloatingWindowController nextRun(engine, settings, fixture.store());
    nextRun.show();
    EXPECT_EQ(nextRun.window()->geometry(), QRect(60, 70, 460, 190));
}

}  // namespace
}  // namespace orvelo
