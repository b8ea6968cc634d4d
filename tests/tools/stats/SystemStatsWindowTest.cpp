/*
 * Runs the stats window on text files in a fixture tree: the monitor samples them and the view
 * shown by the controller follows the monitor. A test changes a file, has the monitor sample, then
 * reads labels, colours and bar sizes from the view. Two tests build a view of their own on the
 * shared monitor to pass in a fixed uptime. The last test uses monitors with default sources
 * instead of the tree, at two interface scales.
 */
#include "tools/stats/SystemStatsWindowController.h"

#include "../../remote/Screenshots.h"
#include "../../settings/SettingsTestStore.h"
#include "FixtureTree.h"
#include "settings/AppSettings.h"
#include "tools/stats/CoreLoadBars.h"
#include "tools/stats/StatsCard.h"
#include "tools/stats/SystemStatsMonitor.h"
#include "tools/stats/SystemStatsView.h"
#include "tools/stats/UsageBar.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

QColor textColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

QStringList labelTexts(const QWidget* widget) {
    // Rows added to a shown card come on screen on the next turn of the event loop.
    QCoreApplication::processEvents();
    QStringList texts;
    // isVisibleTo() disregards whether the window itself is on screen and leaves out only the
    // labels hidden inside it.
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (label->isVisibleTo(widget->window()) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

class StatsWindow : public ::testing::Test {
protected:
    // Written before the monitor is made: it reads the physical memory once, when made.
    bool writeFixture() {
        applyDarkAppearance(*qApp);
        // With 0 as the starting reading, the first load equals the ticks a test adds: 60 busy and
        // 40 idle give 60 %.
        tree.write("proc/stat", "cpu0 0 0 0 0\ncpu1 0 0 0 0\n");
        tree.write("proc/meminfo",
                   "MemTotal: 1000000 kB\nMemAvailable: 300000 kB\nBuffers: 1500 kB\nSwapTotal: 0 kB\n");
        tree.write("proc/loadavg", "0.50 1.25 2.00 1/2 3\n");
        tree.write("proc/self/mounts", "");
        return true;
    }
    // The window goes while the monitor, the settings and the tree still exist.
    ~StatsWindow() override { controller.destroyWindow(); }

    // The next sample with the processors' counters moved by these busy and idle ticks.
    void sampleLoads(std::vector<std::pair<int, int>> busyIdle) {
        std::string text;
        for (size_t i = 0; i < busyIdle.size(); ++i) {
            ticks_.resize(busyIdle.size());
            // The counters add up across calls because a load is the difference of two readings; a
            // processor new to the list starts at 0.
            ticks_[i].first += busyIdle[i].first;
            ticks_[i].second += busyIdle[i].second;
            text += "cpu" + std::to_string(i) + " " + std::to_string(ticks_[i].first) + " 0 0 " +
                    std::to_string(ticks_[i].second) + "\n";
        }
        tree.write("proc/stat", text);
        monitor.sample();
    }

    SystemStatsView& view() { return *controller.view(); }

    test::FixtureTree tree;
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    // Runs writeFixture() at this point of the construction, after `tree` and before `monitor`.
    // Members are initialised in the order of declaration, so moving this line below the monitor
    // would write the files too late.
    bool written = writeFixture();
    SystemStatsMonitor monitor{SystemStatsSources{tree.root(), stats::statVolumeSpace, 500ms}};
    SystemStatsWindowController controller{monitor, settings};
    std::vector<std::pair<long, long>> ticks_;
};

TEST_F(StatsWindow, OneWindowSampledWhileOpenAndKeptWhenClosed) {
    controller.show();
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "System Stats");
    EXPECT_EQ(window->size(), QSize(560, 680));
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_TRUE(view().liveIndicator()->isVisible());
    window->resize(600, 700);
    controller.show();
    EXPECT_EQ(controller.window(), window);

    window->close();
    EXPECT_FALSE(monitor.isRunning());
    // isVisible() would be false for everything in a closed window, so the question is put
    // relative to the window.
    EXPECT_TRUE(view().liveIndicator()->isVisibleTo(window)) << "the last sample stays";
    controller.show();
    EXPECT_EQ(controller.window(), window);
    // The size set by resize() above comes back, not the initial 560 × 680.
    EXPECT_EQ(window->size(), QSize(600, 700));
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.tick(), 1) << "sampling resumes at once";
    window->showMinimized();
    EXPECT_TRUE(monitor.isRunning()) << "minimised is not closed";
}

TEST_F(StatsWindow, BeforeTheFirstSampleNoLiveIndicator) {
    // Hides the fixture's view(). No sample is taken, as the controller's window is not opened
    // here. 59.9 s is less than a minute, hence 0m.
    SystemStatsView view(monitor, settings, [] { return 59.9; });
    view.show();
    EXPECT_FALSE(view.liveIndicator()->isVisible());
    EXPECT_TRUE(view.scanningLabel()->isVisible());
    EXPECT_FALSE(view.gpuCard()->isVisible());
    EXPECT_EQ(view.uptimeLabel()->text(), "Uptime 0m");
    EXPECT_TRUE(labelTexts(&view).contains("Scanning volumes…"));
}

TEST_F(StatsWindow, CPUAndMemoryCardsColouredByShare) {
    controller.show();
    // Without processors the card shows only its bar.
    tree.write("proc/stat", "");
    EXPECT_TRUE(view().coreBars()->isVisible());
    const struct {
        std::vector<std::pair<int, int>> ticks;
        const char* value;
        Tone tone;
    } cases[] = {
        {{{60, 40}, {60, 40}}, "60%", Tone::orange},
        {{{85, 15}, {85, 15}}, "85%", Tone::red},
        {{{0, 100}, {10, 90}}, "5%", Tone::green},
    };
    for (const auto& c : cases) {
        // The second case writes 60 + 85 = 145 busy and 40 + 15 = 55 idle ticks, and the
        // difference gives 85 %. The card shows the mean of the processors: 0 % and 10 % give 5 %.
        sampleLoads(c.ticks);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(view().cpuCard()->valueLabel()->text(), c.value);
        EXPECT_EQ(textColor(view().cpuCard()->valueLabel()), toneColor(c.tone));
        EXPECT_EQ(view().cpuBar()->fillColor(), toneColor(c.tone));
    }
    // The last case: a core at 0 draws a 2-point column, one at 10 % its share.
    EXPECT_EQ(view().coreBars()->fillRect(0).height(), 2);
    // 36 × 0.10, compared with a tolerance because 0.1 has no exact binary form.
    EXPECT_NEAR(view().coreBars()->fillRect(1).height(), 3.6, 1e-9);
    EXPECT_EQ(view().coresCaption()->text(), "2 cores · load average 0.50  1.25  2.00");
    EXPECT_EQ(view().cpuBar()->fillWidth(), std::max(view().cpuBar()->width() * 0.05, 3.0));

    // 700 000 of 1 000 000 kB in use: orange.
    EXPECT_EQ(view().ramCard()->valueLabel()->text(), "716.8 MB / 1.02 GB");
    // The amounts above are 700000 × 1024 and 1000000 × 1024 bytes written in decimal units; the
    // share of 0.7 lies between the limits 0.6 and 0.85.
    EXPECT_EQ(textColor(view().ramCard()->valueLabel()), toneColor(Tone::orange));
    EXPECT_EQ(view().ramCaption()->text(), "cache 1.5 MB · swap 0 bytes");

    // Without a processor line the reading fails, and restarting the monitor makes it take that
    // reading at once.
    tree.write("proc/stat", "intr 0\n");
    monitor.stop();
    monitor.start();
    EXPECT_EQ(view().cpuCard()->valueLabel()->text(), "5%") << "a failed reading keeps the last loads";
}

TEST_F(StatsWindow, GPUCardForOneAndForSeveral) {
    tree.write("sys/class/drm/card0/device/gpu_busy_percent", "90\n");
    tree.write("sys/class/drm/card0/device/product_name", "Radeon Pro W6800\n");
    controller.show();
    ASSERT_TRUE(view().gpuCard()->isVisible());
    EXPECT_EQ(view().gpuCard()->valueLabel()->text(), "90%");
    EXPECT_EQ(textColor(view().gpuCard()->valueLabel()), toneColor(Tone::red));
    ASSERT_EQ(view().gpuRows().size(), 1u);
    EXPECT_TRUE(view().singleGPUName()->isVisible());
    EXPECT_EQ(view().singleGPUName()->text(), "Radeon Pro W6800");

    tree.write("sys/class/drm/card1/device/gpu_busy_percent", "60\n");
    tree.link("sys/class/drm/card1/device/driver", "../../bus/pci/drivers/amdgpu");
    monitor.sample();
    // With two cards the percentages move from the card's header into the rows, and each row
    // carries its own name.
    EXPECT_FALSE(view().gpuCard()->valueLabel()->isVisible());
    EXPECT_FALSE(view().singleGPUName()->isVisible());
    ASSERT_EQ(view().gpuRows().size(), 2u);
    EXPECT_EQ(labelTexts(view().gpuRows()[1]), (QStringList{"amdgpu", "60%"}));
    const auto* percent = view().gpuRows()[1]->findChild<QLabel*>(QStringLiteral("percent"));
    EXPECT_EQ(textColor(percent), toneColor(Tone::orange));

    std::filesystem::remove_all(tree.root() / "sys/class/drm");
    monitor.sample();
    EXPECT_FALSE(view().gpuCard()->isVisible());
}

TEST_F(StatsWindow, SystemCardThermalBadgeAndUptime) {
    tree.write("sys/class/thermal/thermal_zone0/temp", "99000\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_0_type", "hot\n");
    tree.write("sys/class/thermal/thermal_zone0/trip_point_0_temp", "95000\n");
    // Fed by the direct sample() below, without the controller's window. 90061.9 s is a day, an
    // hour and about a minute, of which the minute is not shown.
    SystemStatsView view(monitor, settings, [] { return 90061.9; });
    monitor.sample();
    EXPECT_EQ(view.thermalBadge()->text(), "Serious");
    EXPECT_EQ(textColor(view.thermalBadge()), toneColor(Tone::orange));
    EXPECT_EQ(view.thermalBadge()->fill(), toneColor(Tone::orange, 0.18));
    EXPECT_TRUE(view.thermalBadge()->toolTip().startsWith("The kernel's thermal state."));
    EXPECT_EQ(view.uptimeLabel()->text(), "Uptime 1d 1h");
}

TEST_F(StatsWindow, DriveRowsWithBadgesSpaceAndUnavailableVolumes) {
    QTemporaryDir folder;
    // The folder is a real one, so that statVolumeSpace has a file system to measure, while the
    // table presents it as an nfs share.
    tree.write("proc/self/mounts", "nas:/a " + folder.path().toStdString() + " nfs rw 0 0\n");
    controller.show();
    // The rows need not be there when show() returns; the wait keeps the event loop running for up
    // to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().driveRows().empty(); }, 5000));
    EXPECT_FALSE(view().scanningLabel()->isVisible());
    QWidget* row = view().driveRows().front();
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("badge"))->text(), "Network/Other");
    // The amounts depend on the machine, so only the wording is checked.
    const QString space = row->findChild<QLabel*>(QStringLiteral("space"))->text();
    EXPECT_TRUE(space.contains(" free of ")) << space.toStdString();
}

TEST_F(StatsWindow, ScreenshotsAtBothScales) {
    for (const auto& [scale, name] :
         {std::pair{UIFontScale::x1, "system-stats-1.0"}, std::pair{UIFontScale::x1_25, "system-stats-1.25"}}) {
        settings.uiFontScale.set(scale);
        // Each scale gets its own monitor and controller, made after the scale is set.
        SystemStatsMonitor live{SystemStatsSources{}};
        SystemStatsWindowController machine{live, settings};
        machine.show();
        QTest::qWait(1100);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !live.drives().empty(); }, 3000));
        QTest::qWait(500);
        EXPECT_EQ(uiFontScaleValue(machine.view()), scaleFactor(scale));
        test::saveScreenshotIfAsked(*machine.window(), QString::fromLatin1(name));
        machine.window()->close();
        machine.destroyWindow();
    }
}

}  // namespace
}  // namespace orvelo
