// The small rules of the window's wiring: the genlock text the peer is told, the output
// engaged and re-engaged, the programme display lost, and the close key.

#include "mainwindow/window/CloseKeyFilter.h"
#include "mainwindow/window/GenlockSyncText.h"
#include "mainwindow/window/MountWatch.h"
#include "mainwindow/window/OutputEngage.h"

#include "ManualTime.h"
#include "Patience.h"
#include "log/Log.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "ui/ScreenProvider.h"

#include "../../player/PlayerWorld.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace orvelo {
namespace {

TEST(GenlockSyncText, TheEngineTextBecomesThePeersWord) {
    // A rate after "@" is carried over, so "Locked: 1080p25 @ 25.00" gives "locked:25.00"; without
    // one the word is plain "locked". The bare "Locked" has no colon and no format, so it counts
    // as no information, like a missing, empty or dash text.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {std::nullopt, "n/a"},
        {"", "n/a"},
        {"—", "n/a"},
        {"Unknown", "n/a"},
        {"Locked: 1080p25 @ 25.00", "locked:25.00"},
        {"Locked: 1080p25", "locked"},
        {"Freerun (no genlock)", "unlocked"},
        {"Reference: No signal", "unlocked"},
        {"Locked", "n/a"},
    };
    for (const auto& [engine, expected] : cases)
        EXPECT_EQ(genlockSyncText(engine), expected) << engine.value_or("none").toStdString();
}

// A screen list the test edits by hand. Each call returns the list as it stands at that moment, so
// a screen removed between two calls is gone for the second without any signal.
class StaticScreens final : public ScreenProvider {
public:
    QList<ScreenInfo> connectedScreens() const override { return screens; }
    QList<ScreenInfo> screens;
};

TEST(ProgrammeDisplay, OnlyADisplayIdentifierWithAValidNumberIsWatched) {
    // 4294967295 is the largest unsigned 32-bit number; one more has to be refused, not wrapped
    // round to 0. A sign or a space before the digits is refused too, though common number parsers
    // skip leading white space.
    EXPECT_EQ(programmeDisplayNumber("display:42"), 42u);
    EXPECT_EQ(programmeDisplayNumber("display:4294967295"), 4294967295u);
    for (const char* id : {"display:", "display:abc", "display:4294967296", "display:-1", "display: 7", "aja:1", ""})
        EXPECT_FALSE(programmeDisplayNumber(id).has_value()) << id;
}

TEST(ProgrammeDisplay, LosingTheProgrammeScreenSetsTheOutputToNoneOnce) {
    test::ManualTime time;
    test::PlayerWorld world;
    VideoPlayer player(world.services());
    StaticScreens screens;
    screens.screens = {ScreenInfo{"HDMI-1", 7, {}, {}}, ScreenInfo{"DP-2", 9, {}, {}}};
    // Matches the second screen by its number, 9, and not by its name or its place in the list.
    world.settings.selectedOutputStableID.set("display:9");
    log::Recorder recorder;

    // Takes away number 7 and leaves 9, so the setting must survive: only the absence of the
    // chosen screen counts as a loss.
    screens.screens.removeFirst();  // another screen went
    EXPECT_FALSE(handleProgrammeDisplayLoss(player, world.settings, screens));
    EXPECT_EQ(world.settings.selectedOutputStableID.value(), "display:9");

    screens.screens.clear();
    // The loss empties the setting, and that is what makes the repeated call below return false:
    // with no display chosen there is nothing left to look for.
    EXPECT_TRUE(handleProgrammeDisplayLoss(player, world.settings, screens));
    EXPECT_EQ(recorder.linesTagged("[OUTPUT]"),
              std::vector<std::string>{"[OUTPUT] program display 9 disconnected — output → None"});
    EXPECT_EQ(world.settings.selectedOutputStableID.value(), "");
    EXPECT_FALSE(handleProgrammeDisplayLoss(player, world.settings, screens)) << "nothing more to lose";

    // With no screens at all, a loss would be reported for any display identifier; this one names
    // no display, so the empty list must not matter.
    world.settings.selectedOutputStableID.set("aja:1");
    EXPECT_FALSE(handleProgrammeDisplayLoss(player, world.settings, screens)) << "cards never follow the screens";
}

TEST(OutputEngage, ALaunchWithoutTheDeviceLogsWhyAndAFailedReEngageSaysSo) {
    test::ManualTime time;
    test::PlayerWorld world;
    VideoPlayer player(world.services());
    PlaylistManager playlist;
    playlist.setItems(
        {PlaylistItem(QUrl::fromLocalFile("/tmp/a.mov")), PlaylistItem(QUrl::fromLocalFile("/tmp/b.mov"))});
    // Both indices start on a real row so that the two paths can be told apart: the launch leaves
    // the current row at 1, while the failed re-engage further down clears it to -1 along with the
    // selection.
    playlist.setCurrentIndex(1);
    playlist.setSelectedIndex(1);
    world.settings.selectedOutputStableID.set("aja:gone");

    log::Recorder recorder;
    initializeOutputDevice(player, playlist, world.settings, world.settingsNavigation);
    const std::vector<std::string> lines = recorder.linesTagged("[DEVICE-INIT]");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[DEVICE-INIT] no output device at launch: "));
    EXPECT_FALSE(player.errorMessage().has_value()) << "nothing is shown at launch";
    EXPECT_EQ(playlist.currentIndex(), 1);

    SettingsNavigation& navigation = world.settingsNavigation;
    // These handlers have to be in place even though no device was found at launch, since the
    // re-engage below goes through one of them.
    ASSERT_TRUE(navigation.deviceFormatSupportHandler && navigation.referenceLockCheckHandler &&
                navigation.reEngageDeviceHandler);
    // Compared with the player's own answer, so the test holds whatever wording the status has.
    EXPECT_EQ(navigation.referenceLockCheckHandler(25.0).first, player.referenceLockCheck(25.0).status);

    EXPECT_FALSE(navigation.reEngageDeviceHandler());
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_EQ(playlist.selectedIndex(), -1);
    EXPECT_TRUE(playlist.selectedIndices().empty());
    ASSERT_TRUE(player.errorMessage().has_value());
    EXPECT_TRUE(player.errorMessage()->startsWith("Couldn't engage the output device: "));
}

TEST(CloseKey, OnlyCtrlWInTheMainWindowAsksToQuit) {
    QWidget mainWindow;
    QLineEdit field(&mainWindow);
    // Has no parent, so it is a window of its own; the line edit above is a child of the main
    // window, and keys that reach it there must count as the main window's.
    QWidget settingsWindow;
    int quitRequests = 0;
    CloseKeyFilter filter(mainWindow, [&] { ++quitRequests; });
    const struct {
        QWidget* target;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int quits;
    } cases[] = {
        {&field, Qt::ControlModifier, Qt::Key_W, 1},
        {&mainWindow, Qt::ControlModifier, Qt::Key_W, 1},
        {&field, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_W, 0},
        {&field, Qt::ControlModifier | Qt::AltModifier, Qt::Key_W, 0},
        {&field, Qt::NoModifier, Qt::Key_W, 0},
        {&field, Qt::ControlModifier, Qt::Key_Q, 0},
        {&settingsWindow, Qt::ControlModifier, Qt::Key_W, 0},
    };
    for (const auto& c : cases) {
        quitRequests = 0;
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // The event is handed straight to the filter with its target, so the result depends on
        // neither keyboard focus nor a shown window.
        const bool consumed = filter.eventFilter(c.target, &event);
        EXPECT_EQ(quitRequests, c.quits);
        // A key is swallowed exactly when it asks to quit; every other one has to pass on to the
        // widget it was meant for.
        EXPECT_EQ(consumed, c.quits == 1);
    }
}

// Real mounts, made in a mount namespace of the test's own so that no other mount on this
// machine is seen; skipped where namespaces cannot be made.
class MountNamespace {
public:
    MountNamespace() {
        // The sleeping process keeps the namespace alive, for 60 seconds at most, which bounds the
        // time a test has. Private propagation stops mounts made inside from spreading to the rest
        // of the machine.
        holder_.start("unshare", {"--mount", "--propagation", "private", "sleep", "60"});
        // A started process does not yet prove that a namespace was made or that mounting is
        // permitted. So the table must first become readable, and then a trial mount and unmount
        // must both succeed; any failure along the way leaves the object not ready.
        ready_ = holder_.waitForStarted() && QTest::qWaitFor([&] { return mountCount() > 0; }, test::kPatienceMs) &&
                 run({"mount", "-t", "tmpfs", "orvelo-probe", "/mnt"}) && run({"umount", "/mnt"});
    }
    ~MountNamespace() {
        // The mounts go with the last process in the namespace, so nothing needs unmounting here.
        // The wait below lets the process end before its QProcess is destroyed.
        holder_.kill();
        holder_.waitForFinished();
    }
    bool ready() const { return ready_; }
    // The kernel lists mounts here as the holder sees them, so the path works from outside the
    // namespace as long as the holder runs.
    QString table() const { return QStringLiteral("/proc/%1/mounts").arg(holder_.processId()); }
    bool mount() { return run({"mount", "-t", "tmpfs", "orvelo-test", "/mnt"}); }
    bool unmount() { return run({"umount", "/mnt"}); }

private:
    bool run(QStringList command) {
        // Runs the command inside the holder's mount namespace and blocks until it ends.
        // QProcess::execute gives a negative value when the program cannot start or crashes, so
        // that counts as failure as well.
        return QProcess::execute("nsenter", QStringList{"-t", QString::number(holder_.processId()), "-m"} + command) ==
               0;
    }
    qsizetype mountCount() const {
        QFile file(table());
        // One line stands for one mount. Files in /proc report a size of zero, so the text is read
        // and its lines counted; a table that cannot be opened counts as 0.
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    }

    QProcess holder_;
    bool ready_ = false;
};

TEST(MountWatch, AMountIsAnnouncedAfterItSettlesAndAnUnmountAtOnce) {
    test::ManualTime time;
    MountNamespace space;
    if (!space.ready()) GTEST_SKIP() << "no mount namespace can be made here";
    int announcements = 0;
    MountWatch watch([&] { ++announcements; }, nullptr, space.table());
    watch.start();
    ASSERT_TRUE(watch.running());

    ASSERT_TRUE(space.mount());
    // Real time passes here, enough for the kernel's notice to arrive, while the manual clock
    // stands still, so the settle delay cannot run out.
    QTest::qWait(200);
    EXPECT_EQ(announcements, 0) << "the files appear a moment after the mount";
    // The kernel's notice may reach a loaded machine's event loop late: the settle delay is
    // stepped until the one announcement comes.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Advancing before the notice has arrived starts nothing, so the step is repeated on
            // every poll.
            time.advance(std::chrono::milliseconds(400));
            return announcements == 1;
        },
        test::kPatienceMs));

    ASSERT_TRUE(space.unmount());
    // The manual clock is not advanced here, so an unmount that waited for the settle delay would
    // never be announced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return announcements == 2; }, test::kPatienceMs)) << "an unmount redraws at once";

    watch.stop();
    ASSERT_TRUE(space.mount());
    QTest::qWait(100);
    // The wait gives a notice time to arrive and the advance would run out a settle delay, so both
    // ways to a third announcement are tried.
    time.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(announcements, 2) << "a stopped watch announces nothing";
}

}  // namespace
}  // namespace orvelo
