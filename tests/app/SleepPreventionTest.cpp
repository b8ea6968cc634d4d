// Sleep prevention against a real D-Bus daemon of the test's own, with the desktop's
// screensaver and logind services played by the test.
#include "app/PlayoutActivity.h"
#include "app/SleepInhibitor.h"
#include "app/SleepPreventer.h"
#include "log/Log.h"
#include "settings/AppSettings.h"

#include "PrivateBus.h"

#include "../settings/SettingsTestStore.h"

#include <gtest/gtest.h>
#include <QDBusUnixFileDescriptor>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace orvelo {
namespace {

// org.freedesktop.ScreenSaver as a desktop offers it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // One entry for each hold still standing, because UnInhibit takes its entry out again.
    QMap<uint, QString> inhibitors;  // cookie → reason
    // Inhibit increments this before use, so the first cookie handed out is 42. Zero is not among
    // the first ones, and a caller that sends back 0 instead of its cookie would leave its hold
    // standing in the map.
    uint nextCookie = 41;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        Q_UNUSED(application);
        inhibitors.insert(++nextCookie, reason);
        return nextCookie;
    }
    void UnInhibit(uint cookie) { inhibitors.remove(cookie); }
};

// org.freedesktop.login1.Manager: the lock lasts while the caller keeps the descriptor open.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override {
        for (int fd : readEnds) ::close(fd);
    }
    QStringList requests;
    QList<int> readEnds;

    // True while some caller still holds the write end of the last lock handed out.
    bool lastLockHeld() const {
        if (readEnds.isEmpty()) return false;
        // Nothing is ever written to the pipe, so poll has nothing to report while a write end is
        // open and returns 0 at once. When the last write end closes, the read end hangs up and
        // poll returns 1. POLLHUP is reported whether or not it is asked for.
        pollfd watch{readEnds.back(), POLLIN, 0};
        return ::poll(&watch, 1, 0) == 0;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode) {
        requests.append(QStringList{what, who, why, mode}.join('|'));
        int ends[2];
        // On failure the request is already recorded, but no read end is added, so lastLockHeld()
        // goes on answering for the lock before.
        if (::pipe2(ends, O_CLOEXEC) != 0) return {};
        readEnds.append(ends[0]);
        // The test's own write end has to be closed as well. If it stayed open, the pipe would
        // never hang up and the lock would look held after the caller had let it go.
        QDBusUnixFileDescriptor lock(ends[1]);  // keeps a duplicate
        ::close(ends[1]);
        return lock;
    }
};

// The test plays both desktop services on one connection and gives the inhibitor two others, so
// each request crosses the daemon and is answered only while the event loop runs. Log lines can be
// compared at once, but what the two fakes received has to be waited for.
class SleepPreventionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/bootstrap installs it)";
        // Names and objects are registered before the inhibitor exists, so its first call already
        // finds someone to answer it.
        services = bus.connect(QStringLiteral("sleep-test-services"));
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(services.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(services.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                            QDBusConnection::ExportAllSlots));
        inhibitor.emplace(bus.connect(QStringLiteral("sleep-test-session")),
                          bus.connect(QStringLiteral("sleep-test-system")));
    }

    std::vector<std::string> powerLines() const { return recorder.linesTagged("[POWER]"); }

    // Declared first and so destroyed last: the daemon outlives the inhibitor and the fakes that
    // talk through it.
    test::PrivateBus bus;
    QDBusConnection services{QString()};
    FakeScreenSaver screenSaver;
    FakeLogind logind;
    // Empty until SetUp has found a running bus, since its connections can only be opened then.
    std::optional<SleepInhibitor> inhibitor;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    log::Recorder recorder;
};

TEST_F(SleepPreventionTest, HoldsTheScreensaverAndIdleSleepWhileTheSettingIsOn) {
    settings.preventSleep.set(true);
    SleepPreventer preventer(settings, *inhibitor);
    preventer.start();

    EXPECT_EQ(powerLines(), std::vector<std::string>{"[POWER] Sleep/screensaver prevention ON"});
    QTRY_COMPARE(screenSaver.inhibitors.size(), 1);
    EXPECT_EQ(screenSaver.inhibitors.first(), "ORVELO keeps the display awake during playout");
    QTRY_COMPARE(logind.requests.size(), 1);
    EXPECT_EQ(logind.requests[0], "sleep:idle|ORVELO|ORVELO keeps the display awake during playout|block");
    QTRY_VERIFY(logind.lastLockHeld());

    settings.preventSleep.set(false);
    // Giving back the screensaver cookie is a call that has to arrive, hence the wait. The logind
    // lock needs no call, only the closing of the descriptor.
    QTRY_VERIFY(screenSaver.inhibitors.isEmpty());
    EXPECT_FALSE(logind.lastLockHeld());
    EXPECT_EQ(powerLines(), (std::vector<std::string>{"[POWER] Sleep/screensaver prevention ON",
                                                      "[POWER] Sleep/screensaver prevention OFF"}));
}

TEST_F(SleepPreventionTest, EachChangeIsLoggedOnceAndRepeatedValuesChangeNothing) {
    settings.preventSleep.set(true);
    SleepPreventer preventer(settings, *inhibitor);
    preventer.start();
    preventer.start();  // the current value again: no new line, no second hold
    // Drops the ON line of the start, so that only the changes below are compared.
    recorder.clear();

    settings.preventSleep.set(false);
    settings.preventSleep.set(true);
    // Sets the value it already has: the three calls give two lines, OFF and ON.
    settings.preventSleep.set(true);

    EXPECT_EQ(powerLines(), (std::vector<std::string>{"[POWER] Sleep/screensaver prevention OFF",
                                                      "[POWER] Sleep/screensaver prevention ON"}));
    // Leaves time for late calls to arrive. A second hold or a missing release would then show as
    // a size other than 1.
    QTest::qWait(50);
    QTRY_COMPARE(screenSaver.inhibitors.size(), 1);
    EXPECT_TRUE(preventer.isPreventing());
}

TEST_F(SleepPreventionTest, AReleaseBeforeTheAnswersArriveLetsThemGoWhenTheyDo) {
    settings.preventSleep.set(false);
    SleepPreventer preventer(settings, *inhibitor);
    preventer.start();
    EXPECT_TRUE(powerLines().empty());

    // No event loop runs between these two lines, so the cookie and the descriptor can only arrive
    // after the release.
    settings.preventSleep.set(true);
    settings.preventSleep.set(false);  // before any answer came back
    // Proves that the lock was really asked for. Without it, the two checks below would also pass
    // if nothing had been sent.
    QTRY_COMPARE(logind.requests.size(), 1);
    QTest::qWait(50);
    EXPECT_TRUE(screenSaver.inhibitors.isEmpty());
    EXPECT_FALSE(logind.lastLockHeld());
}

TEST(SleepPreventionWithoutBus, SaysOnceThatNoBusExistsAndStillFollowsTheSetting) {
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    settings.preventSleep.set(true);
    // A connection name that was never opened gives a disconnected QDBusConnection, which stands
    // for a machine without that bus.
    SleepInhibitor inhibitor(QDBusConnection(QStringLiteral("no-session")),
                             QDBusConnection(QStringLiteral("no-system")));
    SleepPreventer preventer(settings, inhibitor);
    log::Recorder recorder;

    preventer.start();
    settings.preventSleep.set(false);
    settings.preventSleep.set(true);

    // Prevention goes on twice, yet each bus is reported missing once, ahead of the first ON line.
    EXPECT_EQ(
        recorder.linesTagged("[POWER]"),
        (std::vector<std::string>{"[POWER] no session D-Bus: the screensaver cannot be held off, the display may blank",
                                  "[POWER] no system D-Bus: idle system sleep cannot be held off",
                                  "[POWER] Sleep/screensaver prevention ON", "[POWER] Sleep/screensaver prevention OFF",
                                  "[POWER] Sleep/screensaver prevention ON"}));
}

TEST(PlayoutActivity, BeginsOnceAndAsksForTheSmallestTimerSlack) {
    PlayoutActivity activity;
    EXPECT_FALSE(activity.isHeld());
    activity.begin();
    activity.begin();
    EXPECT_TRUE(activity.isHeld());
    // The slack is in nanoseconds and belongs to the calling thread, so it must be read on the
    // thread that called begin(). One is the smallest that can be set, as setting 0 restores the
    // default.
    EXPECT_EQ(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
}

}  // namespace
}  // namespace orvelo

#include "SleepPreventionTest.moc"
