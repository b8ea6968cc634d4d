// A web row played as an operator plays it: its page, served over loopback HTTP and
// rendered by the web engine, reaches the simulated card through the engine as the page
// changes, and its renderer goes 2 s after the operator moved to another row.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#include "LocalPageServer.h"
#include "ManualTime.h"
#include "Patience.h"
#include "TestAppServices.h"
#include "app/BrennascopeApp.h"
#include "log/Log.h"
#include "mainwindow/ContentView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/playlist/PlaylistItemView.h"
#include "mainwindow/playlist/PlaylistList.h"
#include "mainwindow/playlist/PlaylistSidebar.h"
#include "mainwindow/transport/TransportPanel.h"
#include "mainwindow/transport/TransportRoundButton.h"
#include "mainwindow/window/WindowController.h"
#include "model/PlaylistManager.h"
#include "player/VideoPlayer.h"
#include "settings/AppSettings.h"

#include "../mainwindow/playlist/RowEvents.h"
#include "../mainwindow/window/AnsweringProjectDialogs.h"
#include "../player/SimulatedCardRig.h"

using namespace std::chrono_literals;

namespace orvelo {
namespace {

// Builds the whole application around a simulated card and a manual clock, then drives it through
// its own widgets. The settings name the card and a fixed 1080p25 output before the application is
// built from them.
class WebRowPlayout : public testing::Test {
protected:
    WebRowPlayout() {
        services.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
        services.settings.defaultOutputFormat.set(AJAOutputFormat::hd1080p25);
        services.settings.outputMode.set(AJAOutputMode::fixed);
        AppServices appServices = services.services();
        appServices.projectDialogs = &dialogs;
        appServices.projectSavePanel = dialogs.savePanel();
        app = std::make_unique<BrennascopeApp>(appServices);
        app->buildMainWindow();
        app->showMainWindow();
    }

    bool runUntil(const std::function<bool()>& condition) {
        // Two clocks run here. Each poll moves the application's manual time on by 10 ms, while
        // qWaitFor handles real events in between, which the web engine and the page server need.
        // The patience limit is real time.
        return QTest::qWaitFor(
            [&] {
                time.advance(10ms);
                return condition();
            },
            test::kPatienceMs);
    }

    void doubleClickRow(int index) {
        // Lets queued events run first, so the row is looked up after the list has dealt with
        // pending changes.
        QCoreApplication::processEvents();
        PlaylistItemView* row = sidebar().list()->rowView(index);
        ASSERT_NE(row, nullptr);
        const QPointF body = row->rowLayout().bodyRect.center();
        test::clickAt(*row, body);
        // Both clicks go to the same row pointer, so the first click must not make the list
        // replace that row's view.
        time.advance(200ms);
        test::clickAt(*row, body);
    }

    // The page's frame counts (1 to 999) that reached the card, in the order of its
    // transfers; the black before the first snapshot and the page's white before its first
    // paint carry none.
    std::vector<std::int64_t> pageCountsOnTheCard() const {
        std::vector<std::int64_t> counts;
        for (const auto& transfer : rig.clipTransfers()) {
            const std::int64_t count = transfer.frameNumber;
            // Only a repeat of the last kept count is dropped: transfers 3, 3, 0, 3, 4 give 3, 4.
            // A step backwards such as 5, 4 is kept, so that the order check can catch it.
            if (count >= 1 && count <= 999 && (counts.empty() || counts.back() != count)) counts.push_back(count);
        }
        return counts;
    }

    WindowController& controller() { return *app->windowController(); }
    PlaylistSidebar& sidebar() { return *app->mainWindow()->contentView()->playlistSidebar(); }

    test::SimulatedCardRig rig{R"({"name": "Kona 5"})"};
    test::ManualTime time;
    QTemporaryDir folder;
    test::LocalPageServer server;
    test::TestAppServices services;
    test::AnsweringProjectDialogs dialogs;
    // Declared last so that it is destroyed first, while the card, the clock, the services and the
    // dialogs it was given still exist.
    std::unique_ptr<BrennascopeApp> app;
};

TEST_F(WebRowPlayout, APagePlaysToTheCardAsItChangesAndItsRendererGoesTwoSecondsAfterTheRowIsLeft) {
    PlaylistManager& playlist = controller().playlist();
    const QString address = server.url(QStringLiteral("/band"));
    // The returned 0 is the row's index, which the double-click below relies on.
    ASSERT_EQ(playlist.addWebPage(address, QStringLiteral("Scores"), std::nullopt), 0);
    const QString clip = folder.filePath("after.mov");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(test::numberedClipWithTimecode(2)), clip));
    playlist.addItems({QUrl::fromLocalFile(clip)});
    // The clip may join the list after addItems has returned, so the test waits for both rows; the
    // clip is then row 1.
    ASSERT_TRUE(runUntil([&] { return playlist.items().size() == 2; }));

    // Must exist before the double-click, or the line that reports the renderer's start could be
    // missed.
    log::Recorder recorder;
    doubleClickRow(0);
    VideoPlayer& player = *app->videoPlayer();
    ASSERT_TRUE(runUntil(
        [&] { return player.isFileLoaded() && player.getCurrentFilePath() == playlist.items()[0].filePath(); }));
    EXPECT_TRUE(runUntil(
        [&] { return recorder.contains("[WEB] renderer started for " + address.toStdString() + " (1 live)"); }));

    rig.forgetArrivals();
    QTest::mouseClick(&app->mainWindow()->contentView()->transportPanel()->playPauseButton(), Qt::LeftButton);
    // The page steps its count every display frame; the card shows one step after another.
    EXPECT_TRUE(runUntil([&] { return pageCountsOnTheCard().size() >= 10; }))
        << "the page's changing pictures reach the card";
    const std::vector<std::int64_t> counts = pageCountsOnTheCard();
    // Neighbouring repeats are already gone, so sorted here means strictly rising. Gaps pass: 3,
    // 5, 6 is in order even though 4 never reached the card.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()))
        << "in the page's own order: " << ::testing::PrintToString(counts);

    const std::string stopped =
        "[WEB] renderer stopped for " + address.toStdString() + " \u2014 no longer current or next";
    doubleClickRow(1);
    // Checked straight after the clicks, before any wait moves the manual time further.
    EXPECT_FALSE(recorder.contains(stopped)) << "a row left is kept a while, in case the operator comes back";
    ASSERT_TRUE(runUntil([&] { return player.getCurrentFilePath() == clip; }));
    // The wait above has already used some manual time, so at least 2 s have passed since the row
    // was left. Due tasks run inside advance(), so the line can be checked at once.
    time.advance(2s);
    EXPECT_TRUE(recorder.contains(stopped));
}

}  // namespace
}  // namespace orvelo
