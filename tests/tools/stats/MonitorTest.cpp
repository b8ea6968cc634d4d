/*
 * Runs SystemStatsMonitor over a folder of fixture kernel files, with volume sizes from a counting
 * table or from a real FUSE mount that can stall. The tests rewrite the files and call sample by
 * hand, so each load follows from two known readings. Drive sizes arrive later than the sample
 * that asks for them, so the tests wait for open questions to close before they compare counts or
 * lists.
 */
#include "FixtureTree.h"
#include "PrivateMounts.h"
#include "StallingFuseVolume.h"
#include "tools/stats/SystemStatsMonitor.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using stats::DriveStat;
using test::FixtureTree;

// Sizes answered from a table, counting the questions.
struct SizeTable {
    std::map<std::string, stats::VolumeSpace> sizes;
    // Guards the counter, as the questions may come from another thread than the test's. The sizes
    // themselves are filled in before the monitor exists.
    std::mutex mutex;
    int questions = 0;
    stats::VolumeSpaceQuery query() {
        return [this](const std::string& path) -> std::optional<stats::VolumeSpace> {
            const std::lock_guard lock(mutex);
            // Counted before the lookup, so a volume without an entry counts as asked too.
            ++questions;
            const auto found = sizes.find(path);
            if (found == sizes.end()) return std::nullopt;
            return found->second;
        };
    }
    int asked() {
        const std::lock_guard lock(mutex);
        return questions;
    }
};

class MonitorOnFixtures : public ::testing::Test {
protected:
    // Written before the monitor is made: it reads the physical memory once, when made.
    bool writeFixture() {
        tree.write("proc/stat", "cpu0 100 0 100 800\ncpu1 0 0 0 0\n");
        tree.write("proc/meminfo",
                   "MemTotal: 1000 kB\nMemAvailable: 500 kB\nCached: 300 kB\nSwapTotal: 400 kB\nSwapFree: 300 kB\n");
        tree.write("proc/loadavg", "1.00 2.00 3.00 1/2 3\n");
        // The mounts are deliberately out of order, with names in mixed case and a network share
        // whose name differs from a local one by case alone.
        tree.write("proc/self/mounts",
                   "/dev/sdz1 /media/b ext4 rw 0 0\n/dev/sdz2 /media/A ext4 rw 0 0\n"
                   "/dev/sdz3 /media/C ext4 rw 0 0\nnas:/x /mnt/a nfs rw 0 0\n"
                   "/dev/sdz4 /media/empty ext4 rw 0 0\n/dev/sdz5 /media/unsized ext4 rw 0 0\n");
        // The removable flag belongs to the disk, not to its partitions. As in the real sysfs, a
        // partition's entry under sys/class/block is a link into the disk's folder, so the flag is
        // found in the parent of the link's target.
        tree.write("sys/devices/disk/sdz/removable", "0\n");
        for (const char* part : {"sdz1", "sdz2", "sdz3", "sdz4", "sdz5"}) {
            tree.write(std::string("sys/devices/disk/sdz/") + part + "/partition", "1\n");
            tree.link(std::string("sys/class/block/") + part, std::string("../../devices/disk/sdz/") + part);
        }
        // /media/unsized has no entry and gets no answer, while /media/empty answers with a total
        // of zero.
        sizes.sizes = {{"/media/b", {1000, 500}},
                       {"/media/A", {1000, 100}},
                       {"/media/C", {1000, 0}},
                       {"/mnt/a", {4000, 1000}},
                       {"/media/empty", {0, 0}}};
        return true;
    }

    bool waitForDrives() {
        // Both conditions are needed: before the first answers no drive is listed, and a filled
        // list may still have a newer round of questions open. qWaitFor keeps the event loop
        // running meanwhile.
        return QTest::qWaitFor(
            [&] { return monitor.volumeSpaceReader().questionsOpen() == 0 && !monitor.drives().empty(); }, 5000);
    }

    FixtureTree tree;
    SizeTable sizes;
    // Members are initialised in the order they are declared, so this one writes the files after
    // the tree and the table exist and before the monitor reads them. The monitor, declared last,
    // is also destroyed first, while the table its query points to is still there.
    bool written = writeFixture();
    SystemStatsMonitor monitor{SystemStatsSources{tree.root(), sizes.query(), 500ms}};
};

TEST_F(MonitorOnFixtures, TheFirstSampleReadsZeroLoadsTheNextRealOnes) {
    EXPECT_EQ(monitor.ramTotalBytes(), 1024000);
    EXPECT_FALSE(monitor.lastSample());
    monitor.start();
    EXPECT_TRUE(monitor.isRunning());
    // The counters in proc/stat are running totals, so a load needs two readings and the first
    // sample can give just zeros.
    EXPECT_EQ(monitor.cpuPerCore(), (std::vector<double>{0, 0}));
    EXPECT_EQ(monitor.cpuTotal(), 0);
    EXPECT_EQ(monitor.loadAverage(), (stats::LoadAverage{1, 2, 3}));
    // Used memory is the total less the available, 1000 - 500 = 500 kB, and used swap is 400 - 300
    // = 100 kB.
    EXPECT_EQ(monitor.ramUsedBytes(), 500 * 1024);
    EXPECT_EQ(monitor.ramCacheBytes(), 300 * 1024);
    EXPECT_EQ(monitor.ramSwapUsedBytes(), 100 * 1024);
    EXPECT_TRUE(monitor.lastSample());

    // cpu0 gains 50 + 50 busy and 100 idle ticks, so 100 of 200 gives 0.5. cpu1 gains nothing and
    // must read 0 rather than divide by zero. The total is the mean of the cores, (0.5 + 0) / 2 =
    // 0.25.
    tree.write("proc/stat", "cpu0 150 0 150 900\ncpu1 0 0 0 0\n");
    monitor.sample();
    EXPECT_EQ(monitor.cpuPerCore(), (std::vector<double>{0.5, 0}));
    EXPECT_EQ(monitor.cpuTotal(), 0.25);

    // Sources that fail keep the old values.
    tree.write("proc/stat", "");
    tree.write("proc/meminfo", "");
    // One number out of three is refused as a whole: the 4.00 must not be mixed with the old 2 and
    // 3.
    tree.write("proc/loadavg", "4.00\n");
    monitor.sample();
    EXPECT_EQ(monitor.cpuPerCore(), (std::vector<double>{0.5, 0}));
    EXPECT_EQ(monitor.ramUsedBytes(), 500 * 1024);
    EXPECT_EQ(monitor.loadAverage(), (stats::LoadAverage{1, 2, 3}));

    // Stopped and started again: one sample of zero loads, the drives read again at once.
    tree.write("proc/stat", "cpu0 200 0 200 1000\ncpu1 0 0 0 0\n");
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.cpuTotal(), 0.25) << "stopping keeps the published values";
    // The first start's questions must be closed before the count is taken, or a late one could
    // pass for the restart's.
    ASSERT_TRUE(waitForDrives());
    const int questions = sizes.asked();
    monitor.start();
    // Measured against the reading before the stop, cpu0 would show 100 busy of 200 ticks, or 0.5.
    // Zero shows that the restart dropped that reading.
    EXPECT_EQ(monitor.cpuPerCore(), (std::vector<double>{0, 0}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sizes.asked() > questions; }, 5000));
    // A second start takes no extra sample.
    const int tick = monitor.tick();
    monitor.start();
    EXPECT_EQ(monitor.tick(), tick);
    monitor.stop();
    waitForDrives();
}

TEST_F(MonitorOnFixtures, DrivesEveryFifthSampleFilteredAndInOrder) {
    // Starting takes one sample at once, and that one asks for the drives, so stopping right away
    // leaves a single round of questions.
    monitor.start();
    monitor.stop();
    ASSERT_TRUE(waitForDrives());
    // Internal first, then by name without regard to case; the empty and unsized volumes left out.
    std::vector<std::string> names;
    for (const DriveStat& drive : monitor.drives()) names.push_back(drive.name);
    // Plain byte order would put C before b. The share "a" comes last although its name sorts
    // first, because internal drives lead.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "C", "a"}));
    EXPECT_EQ(monitor.drives().front(), (DriveStat{"/media/A", "A", 1000, 100, true, false, true}));
    EXPECT_EQ(monitor.drives().back(), (DriveStat{"/mnt/a", "a", 4000, 1000, false, false, true}));

    // Six mounts give six questions: the empty and unsized volumes are asked as well and left out
    // by their answers. The restart adds six, ticks 1 to 4 none, and tick 5 another six, which
    // makes 18.
    EXPECT_EQ(sizes.asked(), 6);
    monitor.start();  // tick 0: drives
    for (int i = 1; i < 5; ++i) monitor.sample();
    ASSERT_TRUE(waitForDrives());
    EXPECT_EQ(sizes.asked(), 12);
    monitor.sample();  // tick 5
    ASSERT_TRUE(waitForDrives());
    EXPECT_EQ(sizes.asked(), 18);
    monitor.stop();
    waitForDrives();
}

// A volume whose file system stops answering (a network share that went away) neither
// freezes the window's thread nor is asked again while its question is held.
TEST(StalledVolume, IsShownUnavailableAndNotAskedAgainUntilItAnswers) {
    if (!test::privateMountsError().isEmpty()) GTEST_SKIP() << test::privateMountsError().toStdString();
    QTemporaryDir folder;
    const std::string mountPoint = folder.filePath(QStringLiteral("share")).toStdString();
    std::filesystem::create_directory(mountPoint);
    test::StallingFuseVolume share(mountPoint);
    if (!share.usable()) GTEST_SKIP() << share.whyNotUsable();
    FixtureTree tree;
    // The fixture's mount table names the real mount point, so statVolumeSpace, used here in place
    // of the table, reaches the FUSE volume.
    tree.write("proc/self/mounts", "nas:/show " + mountPoint + " fuse rw 0 0\n");
    tree.write("proc/stat", "cpu0 1 1 1 1\n");
    SystemStatsMonitor monitor{SystemStatsSources{tree.root(), stats::statVolumeSpace, 300ms}};

    // Stalled before the start, so that the very first question is held.
    share.stall();
    // The main thread keeps turning while the share holds the question.
    int turns = 0;
    // A blocked main thread would let this timer fire hardly at all, so the turns counted until
    // the drive shows prove that the event loop kept running.
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
    beat.start(10);
    const auto began = std::chrono::steady_clock::now();
    monitor.start();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 100ms) << "the sample waited for the volume";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !monitor.drives().empty(); }, 5000));
    EXPECT_GT(turns, 5);
    // A volume that doesn't answer stays in the list with zero sizes, unlike one that answers with
    // a total of zero, which is left out.
    EXPECT_EQ(monitor.drives(), (std::vector<DriveStat>{{mountPoint, "share", 0, 0, false, false, false}}));
    EXPECT_EQ(share.questionsHeld(), 1);

    // The next drive samples do not ask it again.
    for (int i = 0; i < 10; ++i) monitor.sample();
    // The ten samples pass at least two drive ticks, such as 5 and 10. The wait gives a wrongly
    // repeated question time to reach the share before the count is read.
    QTest::qWait(400);
    EXPECT_EQ(share.questions(), 1);
    EXPECT_FALSE(monitor.drives().front().isAnswering);

    // Once it answers it is asked again, and its sizes show.
    share.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.volumeSpaceReader().questionsOpen() == 0; }, 5000));
    // Any five samples in a row include a drive tick, so the share is asked its second question
    // whatever the tick stands at.
    for (int i = 0; i < 5; ++i) monitor.sample();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.drives().front().isAnswering; }, 5000));
    EXPECT_EQ(share.questions(), 2);
    EXPECT_EQ(monitor.drives().front().totalBytes, 4'096'000'000);
    EXPECT_EQ(monitor.drives().front().freeBytes, 1'024'000'000);
    monitor.stop();
}

}  // namespace
}  // namespace orvelo
