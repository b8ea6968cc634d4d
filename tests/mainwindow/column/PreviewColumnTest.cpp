// The preview column on the real engine, offscreen: a clip made by ffmpeg played out to a
// simulated AJA card whose reference input carries a 25p signal. The column shows the
// device state, the genlock group, the fixed-output notice, the metrics and the timecode
// routes with their texts, dims its controls without a row, drops the preview when too
// short, and opens Settings where each of its clickable parts leads. With
// ORVELO_SCREENSHOT_DIR set it saves the empty column, the playing column at both scales
// and the open popover (see scripts/screenshot-column).

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "../../remote/Screenshots.h"
#include "../transport/TransportWorld.h"
#include "Patience.h"
#include "SimulatedCardRig.h"
#include "SyncPairingOfRole.h"
#include "mainwindow/column/DeviceStatusBar.h"
#include "mainwindow/column/LowerPanel.h"
#include "mainwindow/column/PlaybackMetricsView.h"
#include "mainwindow/column/PreviewColumn.h"
#include "mainwindow/column/PreviewColumnLayout.h"
#include "mainwindow/column/PreviewMetricsBar.h"
#include "mainwindow/column/PreviewPicture.h"
#include "mainwindow/column/StatusSegmentView.h"
#include "mainwindow/column/TCOutputRow.h"
#include "mainwindow/column/TCOutputsIndicator.h"
#include "mainwindow/column/TCOutputsPopover.h"
#include "mainwindow/transport/ScrubController.h"
#include "mainwindow/transport/TransportPanel.h"
#include "mainwindow/transport/TransportRoundButton.h"
#include "player/PreviewMetrics.h"
#include "syncui/MirrorLock.h"
#include "syncui/SyncStatusPill.h"
#include "ui/InterfaceScaling.h"
#include "ui/ViewDimming.h"

namespace orvelo {
namespace {

// Runs the whole column over a transport world and a simulated card, and reads the results back
// from its child views: segment texts, colours, help, sizes and opacities. Tests change the shared
// settings, device flags, sync link and mirror, and the column must follow without being told.
// Such changes are checked straight away, while whatever comes from the card or the engine's
// polling is awaited up to this limit. The column exists only after show(), and the playing test
// attaches the card before showing the column and starting the clip.
constexpr int kPollTimeoutMs = test::kPatienceMs;

// Gives the words of a segment in display order, leaving out symbol runs. For a genlock text with
// a colon, index 0 is therefore the label and index 1 the value.
QStringList texts(const StatusSegmentView& view) {
    QStringList shown;
    for (const StatusRun& run : view.segment().runs)
        if (!run.isSymbol) shown << run.text;
    return shown;
}

// Returns the first run with this text, as a reference into the view's current segment, so it must
// not be kept across a wait during which the segment may be rebuilt.
const StatusRun& runWithText(const StatusSegmentView& view, const QString& text) {
    for (const StatusRun& run : view.segment().runs)
        if (run.text == text) return run;
    // Being static, it can be returned by reference. ADD_FAILURE does not end the test, so the
    // caller still needs a run to look at.
    static const StatusRun none;
    ADD_FAILURE() << "no run " << text.toStdString();
    return none;
}

// Owns everything the column refers to, and records each request to open Settings instead of
// showing a window.
class PreviewColumnOnEngine : public testing::Test {
protected:
    PreviewColumnOnEngine() {
        // The reference is present before the card is opened, so the sink locks to it.
        rig.card().setReferenceSignal(devices::aja::AjaVideoFormat::F1080p2500);
    }

    // The column gets references to objects of this fixture and a callback that captures it, so
    // the fixture has to outlive the column.
    PreviewColumnServices services() {
        return {*world.player,
                world.playlist,
                world.state,
                world.settings,
                world.settingsNavigation,
                world.syncEngine,
                world.mirror,
                metrics,
                [this] {
                    // The requested tab and section are copied at the moment of opening. This
                    // proves that a click sets the destination before it asks for Settings, not
                    // afterwards.
                    ++settingsOpened;
                    tabAtOpen = world.settingsNavigation.requestedTab();
                    sectionAtOpen = world.settingsNavigation.requestedTimecodeSection();
                },
                {}};
    }

    // The default height leaves room for the preview. Pending events are handled before returning,
    // so that tests read sizes and visibility from a finished layout.
    void show(int height = 820) {
        column = std::make_unique<PreviewColumn>(services());
        column->resize(900, height);
        column->show();
        QCoreApplication::processEvents();
    }

    // The device call takes no identifier, so the choice has to be in the settings first. An
    // ASSERT inside a helper like this returns only from the helper; the test that called it
    // carries on.
    void attachCard() {
        world.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
        ASSERT_TRUE(world.player->initializeAJADevice()) << world.player->lastAJAError().value_or("").toStdString();
    }

    // Looping, so that it is still playing however long a busy machine takes to show the
    // device's readouts.
    void playClip() {
        PlaylistItem row = test::clipRow(test::transportClip());
        row.isLooping = true;
        world.setRows({row});
        // Activates the first row, which loads the clip. Playback is a separate step below and
        // waits until the load is done.
        world.activation->handleDoubleClick(0);
        ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(test::transportClip())));
        // This is a toggle, so it starts the clip only because nothing is playing yet. The settle
        // lets the command take effect before the engine is asked whether it rolls.
        world.playPause->togglePlayPause();
        ASSERT_TRUE(world.settle());
        ASSERT_TRUE(world.engineRolling());
    }

    // These four accessors go through the column, so they may be used only after show().
    StatusSegmentView& indicator() { return *column->statusBar()->deviceIndicatorView(); }
    StatusSegmentView& genlock() { return *column->statusBar()->genlockView(); }
    const PlaybackMetricsModel& shownMetrics() { return column->metricsBar()->metricsView()->model(); }
    TCOutputsIndicator& tcIndicator() { return *column->metricsBar()->indicator(); }

    // The name in this description is the one attachCard() looks up to find the card's stable
    // identifier; change both together.
    test::SimulatedCardRig rig{R"({"name": "Kona 5", "serial": "K5000001"})"};
    test::TransportWorld world;
    PreviewMetrics metrics;
    int settingsOpened = 0;
    std::optional<SettingsTab> tabAtOpen;
    std::optional<TimecodeSection> sectionAtOpen;
    // Declared last and so destroyed first, while the world, the metrics and the counters its
    // callback writes to are still alive.
    std::unique_ptr<PreviewColumn> column;
};

TEST_F(PreviewColumnOnEngine, WithoutADeviceOrARowItSaysSoAndItsControlsAreInert) {
    show();
    EXPECT_EQ(texts(indicator()), (QStringList{"No device"}));
    // Help depends on the spot. Near the right end the pointer is over the status text, which
    // explains the missing device; at the left edge it is over the symbol, which tells what a
    // click does.
    EXPECT_EQ(indicator().helpAt(QPoint(indicator().width() - 2, indicator().height() / 2)),
              QStringLiteral("Connect an AJA or Blackmagic device, or check Settings → Device."));
    EXPECT_EQ(indicator().helpAt(QPoint(2, indicator().height() / 2)), QStringLiteral("Open Settings → Device"));
    EXPECT_FALSE(genlock().isVisible()) << "no reference state to report";
    EXPECT_FALSE(column->statusBar()->fixedNoticeView()->isVisible());

    EXPECT_EQ(column->picture()->previewView(), nullptr) << "\"No clip loaded\" on black";
    EXPECT_FALSE(column->lowerPanel()->isEnabled());
    EXPECT_EQ(shownMetrics().readout.mainText, QStringLiteral("Idle — no clip loaded"));
    EXPECT_EQ(shownMetrics().gauges, MetricsGauges{});
    EXPECT_EQ(tcIndicator().accessibleName(), QStringLiteral("TC 2/5"));
    EXPECT_EQ(column->lowerPanel()->height(), 226);
    test::saveScreenshotIfAsked(*column, QStringLiteral("preview-column-empty"));

    // Changing the setting is enough to resize the panel; no events are processed between this
    // line and the check.
    world.settings.uiFontScale.set(UIFontScale::x1_25);
    EXPECT_EQ(column->lowerPanel()->height(), 283) << "282.5 points, whole pixels";
}

TEST_F(PreviewColumnOnEngine, TooShortForThePreviewTheOtherPartsKeepTheirSizes) {
    show();
    // Taken at the normal height, to prove below that the status bar does not shrink when space
    // runs out.
    const int statusHeight = column->statusBar()->height();
    // Two margins and two gaps around the status bar, the block and the lower panel.
    const int around = 2 * kColumnMargin + 2 * kColumnSpacing;
    // Everything but the preview block is added up exactly, so the block is left with about 30
    // pixels, below the 44 checked next.
    column->resize(900, statusHeight + 226 + around + 30);
    QCoreApplication::processEvents();
    EXPECT_LT(column->previewBlock()->height(), 44);
    EXPECT_FALSE(column->previewArea()->isVisible()) << "metrics bar included";
    EXPECT_EQ(column->statusBar()->height(), statusHeight);
    EXPECT_EQ(column->lowerPanel()->height(), 226);

    // Growing back must restore the preview: hiding it is a reaction to the height, not a one-way
    // step.
    column->resize(900, 820);
    QCoreApplication::processEvents();
    EXPECT_TRUE(column->previewArea()->isVisible());
}

TEST_F(PreviewColumnOnEngine, TheViewsGivenToItsSlotsTakeTheirPlaces) {
    show();
    // Created without parents and handed over to the column, which from then on owns them; the end
    // of this test relies on a replaced view being deleted.
    auto* transport = new QWidget;
    auto* jumps = new QWidget;
    auto* transition = new QWidget;
    auto* bookmarks = new QWidget;
    auto* meters = new QWidget;
    auto* volume = new QWidget;
    // Bare widgets have no size of their own. The minimum gives each one an extent, so that
    // comparing positions means something.
    for (QWidget* view : {transport, jumps, transition, bookmarks, meters, volume}) view->setMinimumSize(40, 20);
    LowerPanel& panel = *column->lowerPanel();
    // Given out of order: each still lands in its place.
    panel.setTransitionRow(transition);
    panel.setJumpsRow(jumps);
    panel.setVolumeRow(volume);
    panel.setMetersView(meters);
    panel.setBookmarksSection(bookmarks);
    column->setTransportPanel(transport);
    QCoreApplication::processEvents();

    // The transport view and the panel sit under different parents, so both positions are mapped
    // to the column before they are compared.
    EXPECT_LT(transport->mapTo(column.get(), QPoint()).y(), panel.mapTo(column.get(), QPoint()).y());
    EXPECT_LT(jumps->x(), transition->x());
    EXPECT_LT(meters->y(), volume->y());
    const auto areaWidth = [](QWidget* view) { return view->parentWidget()->width(); };
    const LowerPanelSplit split = lowerPanelSplit(panel.width());
    // The split is fractional and the areas take whole pixels, cut off rather than rounded. A
    // panel 900 wide would give 868 * 0.58 - 6 = 497.44 and so 497, and 358.56 and so 358 for the
    // audio side.
    EXPECT_EQ(areaWidth(bookmarks), int(split.bookmarksWidth));
    EXPECT_EQ(areaWidth(meters), int(split.audioWidth));
    EXPECT_LT(bookmarks->mapTo(&panel, QPoint()).x(), meters->mapTo(&panel, QPoint()).x());

    // A QPointer turns null when its widget is deleted, so it can tell whether the view survived.
    // The raw pointer must not be used after the replacement below.
    QPointer<QWidget> replaced = meters;
    panel.setMetersView(meters);
    column->setTransportPanel(transport);
    EXPECT_FALSE(replaced.isNull()) << "given again, a view stays";
    panel.setMetersView(new QWidget);
    // No events are processed in between, so the old view has to be gone as soon as the setter
    // returns; a deferred deletion would fail here.
    EXPECT_TRUE(replaced.isNull()) << "a replaced view goes";
}

TEST_F(PreviewColumnOnEngine, PlayingOnACardShowsDeviceGenlockMetricsAndRoutes) {
    attachCard();
    show();
    playClip();

    // The indicator learns of the card some time after the column is shown, hence the wait before
    // the exact texts are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(indicator()).contains(QStringLiteral("Ready")); }, kPollTimeoutMs));
    EXPECT_EQ(texts(indicator()), (QStringList{"Kona 5", "Ready"}));
    EXPECT_NE(column->picture()->previewView(), nullptr);
    EXPECT_TRUE(column->lowerPanel()->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return genlock().isVisible(); }, kPollTimeoutMs));
    // Becoming visible is not enough, since the group may first report another state. value(0)
    // gives an empty string for an empty list, so the condition can be polled before any text is
    // there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(genlock()).value(0) == QStringLiteral("Locked"); }, kPollTimeoutMs))
        << world.player->genlockStatusText().toStdString();
    EXPECT_EQ(runWithText(genlock(), QStringLiteral("Locked")).color, toneColor(Tone::primary));
    EXPECT_EQ(runWithText(genlock(), texts(genlock()).value(1)).color, toneColor(Tone::green));
    // The space after the colon belongs to neither part once the text is split.
    EXPECT_FALSE(texts(genlock()).value(1).startsWith(QLatin1Char(' ')));

    // Rolling: the rate readout, the native rate, the RAM ring and the card's own ring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownMetrics().gauges.device.has_value(); }, kPollTimeoutMs));
    // Held by reference, so the wait below sees each new readout. This works only as long as the
    // view updates its model in place.
    const FpsReadout& readout = shownMetrics().readout;
    // The readout follows the playing state at the metrics poll after it is published.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return readout.state == FpsReadoutState::live || readout.state == FpsReadoutState::warmingUp; },
        kPollTimeoutMs));
    EXPECT_TRUE(readout.mainText.endsWith(QStringLiteral(" fps"))) << readout.mainText.toStdString();
    EXPECT_EQ(readout.nativeText, QStringLiteral("(native 25.00)"));
    ASSERT_TRUE(shownMetrics().gauges.ram.has_value());
    // The fill level changes all the time during playback, so only the part after the slash, the
    // capacity, is compared.
    EXPECT_TRUE(shownMetrics().gauges.ram->countText.endsWith(
        QLatin1Char('/') + QString::number(world.player->deviceMetrics().ramBufferCapacity)));
    EXPECT_EQ(shownMetrics().gauges.device->label, QStringLiteral("Device buffer"));
    EXPECT_EQ(tcIndicator().accessibleName(), QStringLiteral("TC 2/5"));

    // Fixed to 24p under the 25p reference: the notice, and the genlock group warns.
    world.settings.defaultOutputFormat.set(AJAOutputFormat::hd1080p24);
    world.settings.outputMode.set(AJAOutputMode::fixed);
    ASSERT_TRUE(column->statusBar()->fixedNoticeView()->isVisible());
    EXPECT_EQ(texts(*column->statusBar()->fixedNoticeView()), (QStringList{"Fixed 1080p 24"}));
    // The mismatch compares numbers, not the text, so the reference rate must have arrived: 25
    // against a fixed 24 is the conflict wanted here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.player->genlockFramerate() > 24.9; }, kPollTimeoutMs));
    // Fetched after the wait, because the genlock segment may have been rebuilt while events were
    // handled.
    const StatusRun& value = runWithText(genlock(), texts(genlock()).value(1));
    EXPECT_EQ(value.color, toneColor(Tone::orange));
    EXPECT_EQ(value.help, QStringLiteral("Genlock rate (25.00) doesn't match the fixed output rate (24.00). The card "
                                         "will free-run instead of locking — downstream gear that expects sync may "
                                         "drift."));

    test::saveScreenshotIfAsked(*column, QStringLiteral("preview-column"));
    QTest::mouseClick(&tcIndicator(), Qt::LeftButton);
    ASSERT_NE(tcIndicator().popover(), nullptr);
    test::saveScreenshotIfAsked(*tcIndicator().popover(), QStringLiteral("tc-outputs-popover"));
    // Closed again so that the last screenshot shows the column by itself.
    tcIndicator().popover()->hide();
    // The window's content sets the scale; the column alone stands in for it here.
    world.settings.uiFontScale.set(UIFontScale::x1_25);
    appFontScale(column.get(), UIFontScale::x1_25);
    EXPECT_EQ(column->lowerPanel()->height(), 283);
    test::saveScreenshotIfAsked(*column, QStringLiteral("preview-column-125"));
}

TEST_F(PreviewColumnOnEngine, ClicksOpenSettingsWhereEachPartLeads) {
    show();
    QTest::mouseClick(column->statusBar()->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(tabAtOpen, std::nullopt) << "the Settings button chooses no tab";

    // This click must bring both effects: the device tab is requested, and Settings is opened once
    // more.
    QTest::mouseClick(&indicator(), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 2);
    EXPECT_EQ(tabAtOpen, SettingsTab::device);
    // Cleared so that the route cases below start without a tab left over from this click.
    world.settingsNavigation.setRequestedTab(std::nullopt);

    struct Case {
        int row;
        SettingsTab tab;
        std::optional<TimecodeSection> section;
    };
    const Case cases[] = {
        {0, SettingsTab::timecode, TimecodeSection::sdiATC},
        {1, SettingsTab::timecode, TimecodeSection::analogLTCBNC},
        {2, SettingsTab::timecode, TimecodeSection::sdiHANCLTC},
        {3, SettingsTab::timecode, TimecodeSection::xlrLTC},
        {4, SettingsTab::countdown, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row + 1);
        // The last case expects no section at all. Without this reset it could find the one
        // requested by the case before it, or an earlier case could pass on a leftover.
        world.settingsNavigation.setRequestedTimecodeSection(std::nullopt);
        // Remembered for each case, so the check below asks for exactly one opening per click,
        // whatever came before.
        const int openedBefore = settingsOpened;
        QTest::mouseClick(&tcIndicator(), Qt::LeftButton);
        ASSERT_TRUE(world.state.tcOutputsPopoverShown());
        TCOutputsPopover* popover = tcIndicator().popover();
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->isVisible());
        EXPECT_EQ(popover->rows()[std::size_t(c.row)]->toolTip(),
                  QStringLiteral("Click to open the Settings page for this output and configure it."));
        // One click on a row does three things: it closes the popover, clears the shown flag in
        // the window state and opens Settings at the row's place.
        QTest::mouseClick(popover->rows()[std::size_t(c.row)], Qt::LeftButton);
        EXPECT_FALSE(world.state.tcOutputsPopoverShown());
        EXPECT_FALSE(popover->isVisible());
        EXPECT_EQ(settingsOpened, openedBefore + 1);
        EXPECT_EQ(tabAtOpen, c.tab);
        EXPECT_EQ(sectionAtOpen, c.section);
    }
}

TEST_F(PreviewColumnOnEngine, TheIndicatorFollowsTheDeviceFlagsAndThePopoverItsRows) {
    show();
    QTest::mouseClick(&tcIndicator(), Qt::LeftButton);
    // The same popover is used for the whole test: it is hidden and shown again, not recreated, so
    // this pointer stays good for the later clicks.
    TCOutputsPopover* popover = tcIndicator().popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->rows()[4]->model().label, QStringLiteral("OSC countdown → 127.0.0.1:9000 /timecode"));

    // An external display attached: only the OSC route remains, shown while the popover is open.
    world.settingsNavigation.setDeviceSupportsSDIAudio(false);
    world.settingsNavigation.setDeviceSupportsLTCBNC(false);
    world.settingsNavigation.setDeviceSupportsXLRLTC(false);
    EXPECT_EQ(tcIndicator().accessibleName(), QStringLiteral("TC 0/1"));
    EXPECT_EQ(tcIndicator().toolTip(), QStringLiteral("0 of 1 timecode outputs active — click for details."));
    EXPECT_FALSE(popover->rows()[0]->model().available);
    world.settings.oscEnabled.set(true);
    EXPECT_EQ(tcIndicator().accessibleName(), QStringLiteral("TC 1/1"));

    // Dismissed (a click elsewhere, Escape), the window hears it closed.
    popover->hide();
    EXPECT_FALSE(world.state.tcOutputsPopoverShown());

    // A second click on the indicator closes it, rather than closing and opening it again.
    QTest::mouseClick(&tcIndicator(), Qt::LeftButton);
    ASSERT_TRUE(popover->isVisible());
    QTest::mouseClick(&tcIndicator(), Qt::LeftButton);
    // Gives a reopening that was merely queued by the second click the chance to happen, so that
    // the checks below would notice it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(world.state.tcOutputsPopoverShown());
}

TEST_F(PreviewColumnOnEngine, TheMirrorLockDimsThePreviewAndTheControlsOfAFollowingBackup) {
    show();
    SyncStatusPill& pill = *column->statusBar()->syncPill();
    // The lock needs four things together: the backup role, sync enabled, a connected link and no
    // local control. The test adds them one at a time and checks the pill and the controls on the
    // way.
    world.syncEngine.setPairing(test::pairingOfRole(SyncRole::backup));
    EXPECT_FALSE(pill.isVisible()) << "the capsule shows nothing while sync is off";
    world.settings.syncEnabled.set(true);
    EXPECT_TRUE(pill.isVisible());
    EXPECT_EQ(pill.label(), QStringLiteral("PRIMARY…"));
    EXPECT_TRUE(column->controlGroup()->isEnabled()) << "not locked while the link is down";
    world.syncEngine.setLinkState(SyncLinkState::connected);
    EXPECT_EQ(pill.label(), QStringLiteral("BACKUP ACTIVE. THIS IS BACKUP"));
    EXPECT_FALSE(column->previewBlock()->isEnabled());
    EXPECT_FALSE(column->controlGroup()->isEnabled());
    // Taking local control lifts the lock while the link stays up and the role stays backup.
    world.mirror.setLocalControl(true);
    EXPECT_TRUE(column->previewBlock()->isEnabled());
    EXPECT_TRUE(column->controlGroup()->isEnabled());
}

TEST_F(PreviewColumnOnEngine, AFollowingBackupsTransportIgnoresClicksUntilItTakesLocalControl) {
    show();
    ScrubController scrub{world.context(), *world.shuttle};
    auto* transport = new TransportPanel(world.context(),
                                         {*world.playPause, *world.shuttle, *world.navigator, *world.autoMode, scrub});
    column->setTransportPanel(transport);
    world.setRows({test::clipRow(test::transportClip())});
    world.activation->handleDoubleClick(0);
    // The clip is loaded but never started, so a rolling engine later on can only come from a
    // click.
    ASSERT_TRUE(world.waitForLoaded(QString::fromStdString(test::transportClip())));
    world.syncEngine.setPairing(test::pairingOfRole(SyncRole::backup));
    world.settings.syncEnabled.set(true);
    world.syncEngine.setLinkState(SyncLinkState::connected);
    // Set explicitly, so the following state does not depend on what the mirror starts with.
    world.mirror.setLocalControl(false);
    QCoreApplication::processEvents();

    // Following: the click reaches nothing, and the group is drawn at 0.75 over its own dims.
    QTest::mouseClick(&transport->playPauseButton(), Qt::LeftButton);
    // Waiting matters for a negative result: without it the engine could seem stopped just because
    // a command had not yet got through.
    ASSERT_TRUE(world.settle());
    EXPECT_FALSE(world.engineRolling());
    // Two nested widgets carry separate dims: the control group the one for the mirror lock, and
    // the transport's parent the one for a missing row.
    EXPECT_DOUBLE_EQ(dimmedOpacity(column->controlGroup()), kMirrorLockOpacity);
    EXPECT_DOUBLE_EQ(dimmedOpacity(transport->parentWidget()), 1.0) << "a current row: no dim of its own";

    // Local control: the same click plays.
    world.mirror.setLocalControl(true);
    QTest::mouseClick(&transport->playPauseButton(), Qt::LeftButton);
    ASSERT_TRUE(world.settle());
    EXPECT_TRUE(world.engineRolling());

    // Without a row the column's own dim stays after the lock lifts, and both compose.
    world.mirror.setLocalControl(false);
    world.setRows({});
    QCoreApplication::processEvents();
    // Nested opacities multiply on screen, so the product is compared: the lock's 0.75 times the
    // dim for no row.
    EXPECT_DOUBLE_EQ(dimmedOpacity(column->controlGroup()) * dimmedOpacity(transport->parentWidget()),
                     kMirrorLockOpacity * kNoRowOpacity);
    world.mirror.setLocalControl(true);
    // Only the lock was lifted. The missing row still disables the transport's own parent, which
    // is why the two states are kept on different widgets.
    EXPECT_FALSE(transport->parentWidget()->isEnabled());
}

}  // namespace
}  // namespace orvelo
