// The snapshot the heartbeat takes from the link's thread: it follows every output setting
// and the screens when told they changed, and a reader on another thread only ever sees a
// whole snapshot while the main thread keeps writing settings.
#include "sync/parity/OutputSnapshotSource.h"

#include "settings/AppSettings.h"

#include "../../settings/SettingsTestStore.h"
#include "OutputSettingsValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace orvelo {
namespace {

using OutputParity::LocalDisplay;
using test::kDisplay;

// Wires settings and two made-up screens to the source under test. The constructor body runs once
// all members exist, so the source is already built when display:20 is selected and has to pick
// that change up like any later one.
class SnapshotWorld {
public:
    SnapshotWorld() { settings.selectedOutputStableID.set(QStringLiteral("display:20")); }

    // What the source must give: the snapshot made now, on this (the main) thread.
    SyncMessage::OutputSettingsSnapshot madeNow(const QString& kind) const {
        // Bypasses the source, so a change to attached shows here at once, before the source is
        // told of it.
        return OutputParity::localSnapshot(kind, settings, attached);
    }

    // Member order matters: settings takes its store from fixture, and source is given settings
    // and a function that reads attached and screenReads, so those must be built before it and
    // destroyed after it.
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    std::vector<LocalDisplay> attached{
        {.id = 10, .name = QStringLiteral("HDMI-1"), .pixels = QStringLiteral("1920x1080"), .isPrimary = true},
        {.id = 20, .name = QStringLiteral("DP-1"), .pixels = QStringLiteral("1280x720"), .isPrimary = false},
    };
    int screenReads = 0;
    OutputSnapshotSource source{settings, [this] {
                                    ++screenReads;
                                    return attached;
                                }};
};

TEST(OutputSnapshotSource, FollowsEveryOutputSetting) {
    SnapshotWorld world;
    // The changes pile up, each starting from what the one before left, and each must alter the
    // snapshot. Selecting display:10, for example, turns DP-1 at 1280x720 into HDMI-1 at
    // 1920x1080.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"mode", [&] { world.settings.outputMode.set(AJAOutputMode::fixed); }},
        {"format", [&] { world.settings.defaultOutputFormat.set(AJAOutputFormat::uhd4320p50); }},
        {"idle", [&] { world.settings.idleContent.set(AJAIdleContent::image); }},
        {"key and fill", [&] { world.settings.keyFillEnabled.set(true); }},
        {"external key", [&] { world.settings.keyFillExternal.set(false); }},
        {"selected output", [&] { world.settings.selectedOutputStableID.set(QStringLiteral("display:10")); }},
        {"output not a display", [&] { world.settings.selectedOutputStableID.set(QStringLiteral("aja:0")); }},
    };
    for (const auto& [what, change] : changes) {
        const auto before = world.source.snapshot(kDisplay);
        change();
        EXPECT_NE(world.source.snapshot(kDisplay), before) << what;
        for (const QString& kind : {kDisplay, QStringLiteral("bmd"), QStringLiteral("none")})
            EXPECT_EQ(world.source.snapshot(kind), world.madeNow(kind)) << what << " as " << kind.toStdString();
    }
}

TEST(OutputSnapshotSource, ReadsTheScreensOnlyWhenToldTheyChanged) {
    SnapshotWorld world;
    EXPECT_EQ(world.source.snapshot(kDisplay).displayName, QStringLiteral("DP-1"));
    // A baseline, since only further reads matter here, not how many the source made while being
    // set up.
    const int readsAtStart = world.screenReads;

    world.attached[1].pixels = QStringLiteral("3840x2160");
    world.settings.idleContent.set(AJAIdleContent::text);
    // The idle setting has changed, yet the snapshot must keep the size from the last screen read,
    // though attached already says 3840x2160.
    EXPECT_EQ(world.source.snapshot(kDisplay).displayPixels, QStringLiteral("1280x720"));
    EXPECT_EQ(world.screenReads, readsAtStart);

    world.source.refreshScreens();
    EXPECT_EQ(world.source.snapshot(kDisplay), world.madeNow(kDisplay));
    EXPECT_EQ(world.source.snapshot(kDisplay).displayPixels, QStringLiteral("3840x2160"));

    // Removes the selected screen, id 20. HDMI-1 is still attached and primary but must not stand
    // in for it, so the name becomes nullopt.
    world.attached.pop_back();
    world.source.refreshScreens();
    EXPECT_EQ(world.source.snapshot(kDisplay).displayName, std::nullopt);
    EXPECT_EQ(world.source.snapshot(kDisplay), world.madeNow(kDisplay));
}

TEST(OutputSnapshotSource, AReaderThreadSeesWholeSnapshotsWhileTheMainThreadWrites) {
    SnapshotWorld world;
    std::atomic<bool> writing{true};
    // Lets the main thread wait for 100 reads before it ends the loop: the 300 rounds could be
    // over before the reader has even started, and a torn count of zero would then prove nothing.
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        const std::map<QString, QString> pixelsByName{{QStringLiteral("HDMI-1"), QStringLiteral("1920x1080")},
                                                      {QStringLiteral("DP-1"), QStringLiteral("1280x720")}};
        while (writing.load()) {
            // A torn copy would pair one screen's name with the other's size.
            const auto snapshot = world.source.snapshot(kDisplay);
            if (snapshot.displayName.has_value() != snapshot.displayPixels.has_value() ||
                (snapshot.displayName && pixelsByName.at(*snapshot.displayName) != *snapshot.displayPixels))
                ++torn;
            ++reads;
        }
    });
    for (int round = 0; round < 300; ++round) {
        world.settings.outputMode.set(round % 2 ? AJAOutputMode::fixed : AJAOutputMode::followSource);
        world.settings.selectedOutputStableID.set(round % 3 == 0   ? QStringLiteral("bmd:1")
                                                  : round % 3 == 1 ? QStringLiteral("display:10")
                                                                   : QStringLiteral("display:20"));
        world.settings.keyFillEnabled.set(round % 2 == 0);
        // Screen refreshes join the setting writes in six rounds (0, 50 and so on to 250). The
        // list itself stays the same, which keeps the reader's name-to-size map valid.
        if (round % 50 == 0) world.source.refreshScreens();
    }
    while (reads.load() < 100) std::this_thread::yield();
    writing = false;
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    // The last round, 299, leaves display:20 selected (299 % 3 is 2), fixed mode and key and fill
    // off; the source must have settled on exactly that.
    EXPECT_EQ(world.source.snapshot(kDisplay), world.madeNow(kDisplay));
}

}  // namespace
}  // namespace orvelo
