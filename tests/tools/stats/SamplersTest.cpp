/*
 * Checks the readers of processor ticks, load, memory, temperature, graphics cards, mounts and
 * uptime against small trees of files instead of the running system. A test writes text at the
 * path the kernel would use below a FixtureTree, hands root() to the reader and compares the
 * result. Processor load takes two readings, so its test rewrites proc/stat in between. Unusable
 * input gives an empty optional for ticks, load, memory and uptime, and an empty list for cards
 * and volumes.
 */
#include "FixtureTree.h"
#include "tools/stats/CpuTicks.h"
#include "tools/stats/GPUStat.h"
#include "tools/stats/LoadAverage.h"
#include "tools/stats/MemoryCounters.h"
#include "tools/stats/MountedVolumes.h"
#include "tools/stats/SystemUptime.h"
#include "tools/stats/ThermalState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace orvelo::stats {
namespace {

using test::FixtureTree;

// Writes one processor line in the order of /proc/stat, with zeros for the four counters after
// irq. statLine("cpu1", 7, 0, 0, 3) gives "cpu1 7 0 0 3 0 0 0 0 0 0".
std::string statLine(const char* name, uint64_t user, uint64_t nice, uint64_t system, uint64_t idle,
                     uint64_t iowait = 0, uint64_t irq = 0) {
    return std::string(name) + " " + std::to_string(user) + " " + std::to_string(nice) + " " + std::to_string(system) +
           " " + std::to_string(idle) + " " + std::to_string(iowait) + " " + std::to_string(irq) + " 0 0 0 0\n";
}

TEST(CoreLoads, FromTwoReadingsOfProcStat) {
    FixtureTree tree;
    // 4294967286, ten below 2^32. The later reading adds 30 in 64 bits and writes 4294967316, and
    // the difference has to come out as 30.
    const uint64_t nearWrap = (uint64_t(1) << 32) - 10;
    tree.write("proc/stat", "cpu  1 1 1 1 0 0 0 0 0 0\n" + statLine("cpu0", 100, 0, 100, 800) +
                                statLine("cpu1", nearWrap, 0, 0, 100) + statLine("cpu2", 5, 5, 5, 5) +
                                "intr 1 2 3\nctxt 99\n");
    const auto before = readCoreTicks(tree.root());
    ASSERT_TRUE(before);
    // The summary line "cpu", intr and ctxt are not processors, so three entries remain of six
    // lines.
    ASSERT_EQ(before->size(), 3u);
    // The first reading has nothing to compare with: every processor reads 0.
    EXPECT_EQ(coreLoads({}, *before), (std::vector<double>{0, 0, 0}));

    // cpu0: 50 busy of 100; cpu1's user counter wraps past 2^32 (+30) against 10 idle;
    // cpu2 did not move; iowait is idle time, irq system time.
    tree.write("proc/stat", statLine("cpu0", 120, 10, 120, 840, 10) + statLine("cpu1", nearWrap + 30, 0, 0, 110) +
                                statLine("cpu2", 5, 5, 5, 5) + statLine("cpu3", 1, 1, 1, 1));
    const auto after = readCoreTicks(tree.root());
    ASSERT_TRUE(after);
    const std::vector<double> loads = coreLoads(*before, *after);
    ASSERT_EQ(loads.size(), 4u);
    // Busy ticks rise by 20 user, 10 nice and 20 system, idle ticks by 40 plus 10 iowait: 50 of
    // 100.
    EXPECT_DOUBLE_EQ(loads[0], 50.0 / 100.0);
    EXPECT_DOUBLE_EQ(loads[1], 30.0 / 40.0);
    // No counter moved, so the total is 0 too; the load must be a plain 0 and not the NaN of 0/0.
    EXPECT_EQ(loads[2], 0.0);
    // A processor that came online since: no earlier counters, 0.
    EXPECT_EQ(loads[3], 0.0);

    // A readable file without a processor line counts as a failed reading, the same as a root that
    // does not exist.
    tree.write("proc/stat", "intr 1\n");
    EXPECT_FALSE(readCoreTicks(tree.root()));
    EXPECT_FALSE(readCoreTicks(tree.root() / "missing"));
}

TEST(LoadAverages, OnlyThreeValuesCount) {
    const struct {
        const char* text;
        std::optional<LoadAverage> expected;
    } cases[] = {
        {"0.52 1.07 2.50 2/345 6789\n", LoadAverage{0.52, 1.07, 2.50}},
        {"0.52 1.07\n", std::nullopt},
        {"", std::nullopt},
        {"busy\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FixtureTree tree;
        tree.write("proc/loadavg", c.text);
        EXPECT_EQ(readLoadAverage(tree.root()), c.expected);
    }
    EXPECT_FALSE(readLoadAverage(FixtureTree().root()));
}

// A /proc/meminfo captured on a 24 GiB machine without swap, and the same with one line
// changed: what the kernel can give back on demand is not counted as used.
std::string capturedMeminfo() {
    // A file that cannot be opened gives an empty string here, which the memory test stops on
    // before using it.
    std::ifstream file(ORVELO_TEST_DATA "/proc/meminfo-24g-no-swap");
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces the line of `key`, or appends `line` if the key is not found. The search includes the
// preceding newline and the colon, so "Cached" does not hit "SwapCached"; for the same reason a
// key on the very first line is not found. Pass `line` without a newline, as the old one stays in
// place.
std::string withLine(std::string meminfo, const std::string& key, const std::string& line) {
    const size_t at = meminfo.find("\n" + key + ":");
    if (at == std::string::npos) return meminfo + line + "\n";
    const size_t end = meminfo.find('\n', at + 1);
    return meminfo.replace(at + 1, end - at - 1, line);
}

// Removes the line of `key` with its newline. For a key on the first line find() gives npos, at +
// 1 wraps to 0 and the length becomes that line plus its newline, so exactly that line goes. An
// absent key takes the same path and would cost the first line, so the key must be present.
std::string withoutLine(std::string meminfo, const std::string& key) {
    const size_t at = meminfo.find("\n" + key + ":");
    return meminfo.erase(at + 1, meminfo.find('\n', at + 1) - at);
}

TEST(Memory, UsedIsWhatTheKernelCannotMakeAvailable) {
    constexpr int64_t kKiB = 1024;
    const std::string captured = capturedMeminfo();
    ASSERT_FALSE(captured.empty());
    const struct {
        const char* name;
        std::string meminfo;
        int64_t total, used, cache, swap;
    } cases[] = {
        // Used: MemTotal 24682084 − MemAvailable 21235648; cache: Buffers 41120 + Cached 2886404 +
        // SReclaimable 189064.
        {"captured", captured, 24682084 * kKiB, 3446436 * kKiB, 3116588 * kKiB, 0},
        {"swap in use",
         withLine(withLine(captured, "SwapTotal", "SwapTotal:       2097148 kB"), "SwapFree",
                  "SwapFree:        1572860 kB"),
         24682084 * kKiB, 3446436 * kKiB, 3116588 * kKiB, 524288 * kKiB},
        {"a large page cache is available, not used",
         withLine(withLine(captured, "Cached", "Cached:         14000000 kB"), "MemAvailable",
                  "MemAvailable:   18000000 kB"),
         24682084 * kKiB, 6682084 * kKiB, 14230184 * kKiB, 0},
        {"more available than there is reads nothing used",
         withLine(captured, "MemAvailable", "MemAvailable:   30000000 kB"), 24682084 * kKiB, 0, 3116588 * kKiB, 0},
        {"the bare minimum", "MemTotal: 1000 kB\nMemAvailable: 400 kB\n", 1000 * kKiB, 600 * kKiB, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureTree tree;
        tree.write("proc/meminfo", c.meminfo);
        const auto counters = readMemoryCounters(tree.root());
        ASSERT_TRUE(counters);
        EXPECT_EQ(counters->totalBytes, c.total);
        // MemTotal − MemAvailable, held at 0: in the fourth case 24682084 − 30000000 would be
        // negative.
        EXPECT_EQ(counters->usedBytes, c.used);
        EXPECT_EQ(counters->cacheBytes, c.cache);
        // SwapTotal − SwapFree, 2097148 − 1572860 = 524288 kB in the second case; fields that are
        // absent count as 0, as the bare minimum shows.
        EXPECT_EQ(counters->swapUsedBytes, c.swap);
    }
    // Both fields are required: without either one the reading fails as a whole rather than taking
    // it as 0.
    for (const char* key : {"MemTotal", "MemAvailable"}) {
        SCOPED_TRACE(key);
        FixtureTree tree;
        tree.write("proc/meminfo", withoutLine(captured, key));
        EXPECT_FALSE(readMemoryCounters(tree.root()));
    }
    EXPECT_FALSE(readMemoryCounters(FixtureTree().root()));
}

// The most severe trip point that the temperature has reached decides: passive gives fair, hot
// serious, critical critical, while active has no effect. Equality is enough, so 80000 at a
// passive trip of 80000 is fair. A trip at 0 is unset; taken literally, it would make 30000
// critical.
TEST(Thermal, TheHottestZoneAgainstItsTripPoints) {
    struct Zone {
        long long temp;
        std::vector<std::pair<const char*, long long>> trips;
    };
    const struct {
        const char* name;
        std::vector<Zone> zones;
        ThermalState expected;
    } cases[] = {
        {"no zones", {}, ThermalState::nominal},
        {"below every trip",
         {{40000, {{"passive", 80000}, {"hot", 95000}, {"critical", 105000}}}},
         ThermalState::nominal},
        {"at the passive trip", {{80000, {{"passive", 80000}, {"critical", 105000}}}}, ThermalState::fair},
        {"past hot", {{96000, {{"passive", 80000}, {"hot", 95000}, {"critical", 105000}}}}, ThermalState::serious},
        {"at critical", {{105000, {{"active", 50000}, {"critical", 105000}}}}, ThermalState::critical},
        {"only an active trip passed", {{60000, {{"active", 50000}}}}, ThermalState::nominal},
        {"an unset trip point", {{30000, {{"critical", 0}}}}, ThermalState::nominal},
        {"the hotter of two zones", {{40000, {{"passive", 80000}}}, {99000, {{"hot", 95000}}}}, ThermalState::serious},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureTree tree;
        // Present in every case, even the one without zones: it shares the folder but must not be
        // read as a zone.
        tree.write("sys/class/thermal/cooling_device0/type", "Fan\n");
        for (size_t z = 0; z < c.zones.size(); ++z) {
            const std::string zone = "sys/class/thermal/thermal_zone" + std::to_string(z) + "/";
            tree.write(zone + "temp", std::to_string(c.zones[z].temp) + "\n");
            for (size_t t = 0; t < c.zones[z].trips.size(); ++t) {
                const std::string trip = zone + "trip_point_" + std::to_string(t);
                tree.write(trip + "_type", std::string(c.zones[z].trips[t].first) + "\n");
                tree.write(trip + "_temp", std::to_string(c.zones[z].trips[t].second) + "\n");
            }
        }
        EXPECT_EQ(readThermalState(tree.root()), c.expected);
    }
}

TEST(GPUs, BusyPercentClampedNegativesSkippedNamesFallBack) {
    FixtureTree tree;
    // card0: an Intel card without a busy share; card1: amdgpu with its product name;
    // card2: over 100 with only a driver; card3: negative; card10 after card3; a connector.
    tree.write("sys/class/drm/card0/device/vendor", "0x8086\n");
    tree.link("sys/class/drm/card0/device/driver", "../../../bus/pci/drivers/i915");
    tree.write("sys/class/drm/card1/device/gpu_busy_percent", "37\n");
    tree.write("sys/class/drm/card1/device/product_name", "Radeon Pro W6800\n");
    tree.write("sys/class/drm/card2/device/gpu_busy_percent", "150\n");
    // Nothing exists at the target: the name amdgpu is the last part of the link's path.
    tree.link("sys/class/drm/card2/device/driver", "../../../bus/pci/drivers/amdgpu");
    tree.write("sys/class/drm/card3/device/gpu_busy_percent", "-1\n");
    tree.write("sys/class/drm/card10/device/gpu_busy_percent", "0\n");
    tree.write("sys/class/drm/card10/device/gpu_busy_percent_unused", "x");
    tree.write("sys/class/drm/card1-DP-1/status", "connected\n");
    tree.write("sys/class/drm/version", "drm 1.1.0\n");
    // Ids count positions in the numeric order of the cards, including the skipped ones: card10 is
    // fifth after 0, 1, 2 and 3, hence gpu4 and the fallback name "GPU 5". Sorted as text it would
    // follow card1 and become gpu2.
    EXPECT_EQ(sampleGPUs(tree.root()),
              (std::vector<GPUStat>{{"gpu1", "Radeon Pro W6800", 37}, {"gpu2", "amdgpu", 100}, {"gpu4", "GPU 5", 0}}));
    FixtureTree garbled;
    garbled.write("sys/class/drm/card0/device/gpu_busy_percent", "busy\n");
    EXPECT_TRUE(sampleGPUs(garbled.root()).empty());
    EXPECT_TRUE(sampleGPUs(FixtureTree().root()).empty());
}

TEST(Volumes, TheMountTableFilteredWithLabelsAndKinds) {
    FixtureTree tree;
    // \\040 reaches the file as \040, the mount table's octal form of a space, and is read back as
    // "Show Media".
    tree.write("proc/self/mounts",
               "proc /proc proc rw 0 0\n"
               "sysfs /sys sysfs rw 0 0\n"
               "/dev/nvme0n1p2 / ext4 rw 0 0\n"
               "tmpfs /dev/shm tmpfs rw 0 0\n"
               "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
               "/dev/sdb1 /media/show/Show\\040Media exfat rw 0 0\n"
               "/dev/sr0 /media/show/DVD iso9660 ro 0 0\n"
               "nas:/shows /mnt/nas nfs4 rw 0 0\n"
               "/dev/nvme0n1p2 /run/netns ext4 rw 0 0\n"
               "/dev/mapper/data /srv/data ext4 rw 0 0\n"
               "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
               "tmpfs /mnt tmpfs rw 0 0\n"
               "/dev/sdb1 /media/show/Show\\040Media exfat rw 0 0\n"
               "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n");
    // Block devices: the NVMe disk internal, sdb on USB, sr0 removable, dm-0 internal.
    tree.write("sys/devices/pci0000:00/nvme/nvme0n1/removable", "0\n");
    tree.write("sys/devices/pci0000:00/nvme/nvme0n1/nvme0n1p1/partition", "1\n");
    tree.write("sys/devices/pci0000:00/nvme/nvme0n1/nvme0n1p2/partition", "2\n");
    // The disk itself says 0 for removable, so what tells it from the internal one is the USB bus
    // in its path.
    tree.write("sys/devices/pci0000:00/usb2/2-1/host0/block/sdb/removable", "0\n");
    tree.write("sys/devices/pci0000:00/usb2/2-1/host0/block/sdb/sdb1/partition", "1\n");
    tree.write("sys/devices/pci0000:00/ata1/block/sr0/removable", "1\n");
    tree.write("sys/devices/virtual/block/dm-0/removable", "0\n");
    tree.link("sys/class/block/nvme0n1p1", "../../devices/pci0000:00/nvme/nvme0n1/nvme0n1p1");
    tree.link("sys/class/block/nvme0n1p2", "../../devices/pci0000:00/nvme/nvme0n1/nvme0n1p2");
    tree.link("sys/class/block/sdb1", "../../devices/pci0000:00/usb2/2-1/host0/block/sdb/sdb1");
    tree.link("sys/class/block/sr0", "../../devices/pci0000:00/ata1/block/sr0");
    tree.link("sys/class/block/dm-0", "../../devices/virtual/block/dm-0");
    tree.write("dev/dm-0", "");
    tree.link("dev/mapper/data", "../dm-0");
    // udev writes a space in a label as \x20; the expected name has it decoded.
    tree.link("dev/disk/by-label/SHOW\\x20DRIVE", "../../sdb1");
    tree.link("dev/disk/by-label/EFI", "../../nvme0n1p1");

    // Entries keep the order of the mount table. The pseudo file systems, the tmpfs on /mnt, the
    // snap image and the mount below /run are dropped, and the repeated sdb1 line gives one
    // volume. The name is the label if there is one, otherwise the last part of the path. The
    // share on nas has no block device, so neither flag is set.
    EXPECT_EQ(readMountedVolumes(tree.root()), (std::vector<MountedVolume>{
                                                   {"/", "/", true, false},
                                                   {"/boot/efi", "EFI", true, false},
                                                   {"/media/show/Show Media", "SHOW DRIVE", false, true},
                                                   {"/media/show/DVD", "DVD", false, true},
                                                   {"/mnt/nas", "nas", false, false},
                                                   {"/srv/data", "data", true, false},
                                               }));
    EXPECT_TRUE(readMountedVolumes(FixtureTree().root()).empty());
}

TEST(Uptime, FromProcUptime) {
    FixtureTree tree;
    tree.write("proc/uptime", "90061.57 700000.00\n");
    EXPECT_EQ(readSystemUptime(tree.root()), 90061.57);
    tree.write("proc/uptime", "soon\n");
    EXPECT_FALSE(readSystemUptime(tree.root()));
}

}  // namespace
}  // namespace orvelo::stats
