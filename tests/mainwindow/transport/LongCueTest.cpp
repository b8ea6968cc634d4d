// A cue that takes seconds (a large still drawn for the output) runs on the player's worker
// while the clip before it stays on air. Meanwhile the window shows that clip: the transport's
// readouts, the seek bar and the metrics bar carry its figures, not the cued row's, and the
// cued row says it is being cued; once the cue lands they all show the cued row. The still
// is a real PNG made by ffmpeg, held mid-read on a FUSE mount of the test's own. With
// ORVELO_SCREENSHOT_DIR set, pictures of the panel and the rows are kept there for a look by eye.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

#include "Patience.h"
#include "StallingFuseFile.h"
#include "TestMedia.h"
#include "TransportWorld.h"
#include "engine/media/MediaSource.h"
#include "mainwindow/RowOnAir.h"
#include "mainwindow/column/PlaybackMetricsView.h"
#include "mainwindow/column/PreviewMetricsBar.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistListController.h"
#include "mainwindow/transport/ReadoutBlock.h"
#include "mainwindow/transport/ScrubController.h"
#include "mainwindow/transport/SeekBarPanel.h"
#include "mainwindow/transport/TransportPanel.h"
#include "player/PreviewMetrics.h"
#include "tools/transcode/TranscodeManager.h"
#include "ui/Theme.h"

namespace orvelo {
namespace {

using test::clipRow;
using test::kPatienceMs;
using test::transportClip;

// 24 megapixels: its picture is read well past the header, where the mount holds it.
std::string largeStill() {
    return engine::test::testMediaPath(
        {"long-cue-6000x4000.png", {"-f", "lavfi", "-i", "testsrc2=size=6000x4000:rate=1", "-frames:v", "1"}});
}

// A still's row says 10 s at 30 fps: figures no 2 s, 25 fps clip can show.
PlaylistItem stillRow(const std::string& path) {
    VideoFileInfo info;
    info.width = 6000;
    info.height = 4000;
    info.frameRate = 30;
    info.duration = 10;
    info.totalFrames = 300;
    return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(path)), info);
}

// A held read would otherwise give up after the engine's read limit and fail the cue.
struct PatientReads {
    PatientReads() { engine::setMediaReadTimeLimit(std::chrono::minutes(10)); }
    ~PatientReads() { engine::setMediaReadTimeLimit(engine::kMediaReadTimeLimit); }
    PatientReads(const PatientReads&) = delete;
    PatientReads& operator=(const PatientReads&) = delete;
};

const RowElement* elementWithText(const PlaylistItemView& view, const QString& text) {
    for (const RowElement& element : view.rowLayout().elements)
        if (element.text == text) return &element;
    return nullptr;
}

class LongCue : public testing::Test {
protected:
    LongCue() {
        panel.resize(900, panel.sizeHint().height());
        list.resize(480, 300);
        list.show();
    }

    const FpsReadout& metricsReadout() const { return metricsBar.metricsView()->model().readout; }

    void keepScreenshots(const char* name) {
        const QByteArray folder = qgetenv("ORVELO_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        applyDarkAppearance(*qApp);
        QApplication::processEvents();
        panel.grab().save(QString::fromUtf8(folder) + "/" + name + "-transport.png");
        list.grab().save(QString::fromUtf8(folder) + "/" + name + "-rows.png");
    }

    test::TransportWorld world;
    PreviewMetrics previewMetrics;
    ScrubController scrub{world.context(), *world.shuttle};
    TransportPanel panel{world.context(), {*world.playPause, *world.shuttle, *world.navigator, *world.autoMode, scrub}};
    PreviewMetricsBar metricsBar{PreviewColumnServices{*world.player,
                                                       world.playlist,
                                                       world.state,
                                                       world.settings,
                                                       world.settingsNavigation,
                                                       world.syncEngine,
                                                       world.mirror,
                                                       previewMetrics,
                                                       {},
                                                       {}}};
    TranscodeManager transcode;
    PlaylistListController rows{PlaylistColumnServices{
        world.playlist, *world.project, *world.player, world.settings, world.state, transcode, {}}};
    PlaylistList list{rows, {}};
};

TEST_F(LongCue, TheWindowShowsTheClipOnAirUntilTheCuedStillTakesTheAir) {
    const PatientReads patience;
    engine::test::StallingFuseFile mounted(largeStill(), "large-still.png");
    if (!mounted.usable()) GTEST_SKIP() << mounted.whyNotUsable();
    // The player lets go of the file before its mount goes.
    const auto unloadFirst = qScopeGuard([&] {
        mounted.release();
        world.player->unloadFile();
        world.settle();
    });
    const std::string clip = transportClip();
    world.setRows({clipRow(clip), stillRow(mounted.path())});
    world.activation->handleDoubleClick(0);
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.waitForEngineFrame(0));
    world.player->updatePlaybackState();
    const PlaylistItem clipOnAir = world.playlist.items()[0];
    const PlaylistItem still = world.playlist.items()[1];
    ASSERT_EQ(panel.remainingReadout().valueText(), "00:02");
    ASSERT_EQ(metricsReadout().nativeText, "(native 25.00)");

    // The PNG's signature and header still answer; the picture after them does not.
    mounted.stallFrom(4096);
    world.activation->handleDoubleClick(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mounted.readsWaiting() > 0; }, kPatienceMs));
    world.player->updatePlaybackState();
    QApplication::processEvents();
    ASSERT_TRUE(world.player->clipWorkPending()) << "the cue ended while it was held";
    EXPECT_EQ(world.playlist.currentIndex(), 1);
    ASSERT_TRUE(rowOnAir(world.playlist, *world.player).has_value());
    EXPECT_EQ(rowOnAir(world.playlist, *world.player)->id, clipOnAir.id);
    EXPECT_EQ(panel.elapsedReadout().valueText(), "00:00");
    EXPECT_EQ(panel.remainingReadout().valueText(), "00:02") << "the still's 10 s are not on air yet";
    EXPECT_EQ(panel.seekBar().frameCounter().text().trimmed(), "1 / 50");
    EXPECT_EQ(metricsReadout().nativeText, "(native 25.00)");
    ASSERT_NE(list.rowView(1), nullptr);
    EXPECT_TRUE(list.rowView(1)->inputs().isCueing);
    EXPECT_NE(elementWithText(*list.rowView(1), QStringLiteral("Cueing\u2026")), nullptr);
    EXPECT_FALSE(list.rowView(0)->inputs().isCueing);
    // The loop turns meanwhile: a queued call runs while the still is held.
    bool turned = false;
    QMetaObject::invokeMethod(
        &panel, [&turned] { turned = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, kPatienceMs));
    keepScreenshots("long-cue-held");

    mounted.release();
    ASSERT_TRUE(world.settle());
    ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(mounted.path())));
    world.player->updatePlaybackState();
    QApplication::processEvents();
    EXPECT_EQ(rowOnAir(world.playlist, *world.player)->id, still.id);
    EXPECT_EQ(panel.remainingReadout().valueText(), "00:10");
    EXPECT_EQ(panel.seekBar().frameCounter().text().trimmed(), "1 / 300");
    EXPECT_EQ(metricsReadout().nativeText, "(native 30.00)");
    EXPECT_FALSE(list.rowView(1)->inputs().isCueing);
    EXPECT_EQ(elementWithText(*list.rowView(1), QStringLiteral("Cueing\u2026")), nullptr);
    keepScreenshots("long-cue-landed");
}

}  // namespace
}  // namespace orvelo
