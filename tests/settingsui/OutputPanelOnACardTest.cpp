// The "Output" page driving a real player on simulated AJA cards and simulated DeckLink
// devices through the handlers the main window installs: choosing an output engages it and
// its frames reach it, a switch under a loaded clip asks first and leaves the card behind as
// it was, a DeckLink without the configured format shows the nearest one it lists, and the
// card's genlock reference holds back a format of another rate family.

#include "DeckLinkSinkRig.h"
#include "PageTestActions.h"
#include "Patience.h"
#include "PlayerWorld.h"
#include "SimulatedCardRig.h"
#include "VideoPlayerTestSupport.h"
#include "mainwindow/window/OutputEngage.h"
#include "model/PlaylistManager.h"
#include "player/OutputDeviceService.h"
#include "player/VideoPlayer.h"
#include "settingsui/OutputPanel.h"

#include "mainwindow/window/OutputPanelSources.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/FileChooser.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace orvelo {
namespace {

using test::pick;

// The Kona carries a 1080i50 reference on its genlock input; the Io has none.
const char* const kCards =
    R"({"name": "Kona 5", "serial": "K5000001", "reference": "1080i50"}, {"name": "Io 4K", "serial": "IO000002"})";

// A DeckLink that shows 25 and 50 frames a second only, in HD and UHD.
const std::string kFiftyHertzDeckLink = R"({"modelName": "DeckLink Mini Monitor 4K", "attributes": {"peid": 77},
  "status": {"busy": 0}, "displayModes": [
    {"code": "Hp25", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 25000},
    {"code": "Hp50", "width": 1920, "height": 1080, "frameDuration": 1000, "timeScale": 50000},
    {"code": "4k25", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 25000},
    {"code": "4k50", "width": 3840, "height": 2160, "frameDuration": 1000, "timeScale": 50000}]})";

void press(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == text) return button->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

class NoFiles final : public FileChooser {
public:
    void chooseFileToOpen(const FileChooserRequest&, std::function<void(std::optional<QString>)> done) override {
        done(std::nullopt);
    }
};

class OutputPageOnACard : public test::PlayerWorldTest {
protected:
    OutputPanel& open() {
        initializeOutputDevice(player, playlist, world.settings, world.settingsNavigation);
        panel = std::make_unique<OutputPanel>(OutputPanelServices{
            world.settings, world.settingsNavigation, chooser, confirmations, engineOutputTargets, {}});
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return *panel;
    }
    QComboBox& picker(const char* name) { return *panel->findChild<QComboBox*>(QString::fromLatin1(name)); }

    // The DeckLink library is chosen before any output list is read; it lists no device
    // until a case gives it one.
    const bool deckLinkChosen_ = [] {
        engine::test::simulatedDeckLink();
        engine::test::useDeckLinkDevices("[]");
        return true;
    }();
    test::SimulatedCardRig rig{kCards};
    VideoPlayer player{world.services()};
    PlaylistManager playlist;
    NoFiles chooser;
    DialogConfirmationPresenter confirmations{nullptr};
    std::unique_ptr<OutputPanel> panel;
};

TEST_F(OutputPageOnACard, ChoosingACardEngagesItAndItsFramesReachIt) {
    world.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.card(0).transfers().empty(); }, test::kPatienceMs));

    pick(picker("outputPicker"), QStringLiteral("Io 4K — AJA"));
    EXPECT_EQ(world.settings.selectedOutputStableID.value().toStdString(), rig.stableId("Io 4K"));
    EXPECT_TRUE(player.isAJADeviceReady());
    EXPECT_EQ(player.attachedDeviceName(), QStringLiteral("Io 4K"));
    const std::size_t before = rig.card(1).transfers().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.card(1).transfers().size() >= before + 5; }, test::kPatienceMs))
        << "the idle picture reaches the chosen card";
    const std::size_t konaAfterSwitch = rig.card(0).transfers().size();
    QTest::qWait(200);
    EXPECT_EQ(rig.card(0).transfers().size(), konaAfterSwitch) << "the card left behind is given nothing more";
    player.shutdownAJADevice();
}

TEST_F(OutputPageOnACard, ChoosingADeckLinkEngagesItAndItsFramesReachIt) {
    const engine::test::SimulatedDeckLinkHook& deckLink = engine::test::simulatedDeckLink();
    ASSERT_TRUE(deckLinkChosen_);
    engine::test::useDeckLinkDevices("[" + engine::test::DeckLinkDeviceJson{}.text() + "]");
    world.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.card(0).transfers().empty(); }, test::kPatienceMs));

    pick(picker("outputPicker"), QStringLiteral("DeckLink Duo 2 \u2014 Blackmagic"));
    EXPECT_TRUE(world.settings.selectedOutputStableID.value().startsWith(QStringLiteral("bmd:")));
    EXPECT_TRUE(player.isAJADeviceReady());
    EXPECT_EQ(player.attachedDeviceName(), QStringLiteral("DeckLink Duo 2"));
    const std::size_t before = deckLink.frames().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return deckLink.frames().size() >= before + 5; }, test::kPatienceMs))
        << "the idle picture reaches the chosen device";
    player.shutdownAJADevice();
    engine::test::useDeckLinkDevices("[]");
}

TEST_F(OutputPageOnACard, SwitchingTheOutputUnderALoadedClipAsksFirst) {
    const engine::test::SimulatedDeckLinkHook& deckLink = engine::test::simulatedDeckLink();
    engine::test::useDeckLinkDevices("[" + engine::test::DeckLinkDeviceJson{}.text() + "]");
    const QString kona = QString::fromStdString(rig.stableId("Kona 5"));
    world.settings.selectedOutputStableID.set(kona);
    open();
    ASSERT_TRUE(test::loadAndWait(player, test::numberedClipWithTimecode(4)));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.clipTransfers().size() >= 5; }, test::kPatienceMs));
    // The clip's raster; the idle picture's (UHD 29.97 here) is another.
    const devices::aja::AjaVideoFormat clipFormat =
        rig.card(0).channelSettings(devices::aja::AjaChannel::Channel1).format;
    const std::size_t deckLinkBefore = deckLink.frames().size();

    // Cancelled: the clip stays on air on the card.
    pick(picker("outputPicker"), QStringLiteral("DeckLink Duo 2 \u2014 Blackmagic"));
    QMessageBox* ask = confirmations.openDialog();
    ASSERT_NE(ask, nullptr) << "switched without asking";
    EXPECT_EQ(ask->text(), QStringLiteral("Switch the program output?"));
    EXPECT_EQ(picker("outputPicker").currentText(), QStringLiteral("Kona 5 \u2014 AJA"));
    press(*ask, QStringLiteral("Cancel"));
    EXPECT_EQ(world.settings.selectedOutputStableID.value(), kona);
    EXPECT_EQ(player.attachedDeviceName(), QStringLiteral("Kona 5"));
    EXPECT_TRUE(player.isFileLoaded());
    const std::size_t clipFrames = rig.clipTransfers().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.clipTransfers().size() >= clipFrames + 5; }, test::kPatienceMs))
        << "the clip goes on playing to the card";
    EXPECT_EQ(deckLink.frames().size(), deckLinkBefore);

    // Confirmed: the switch unloads the clip and the new output shows its idle picture.
    pick(picker("outputPicker"), QStringLiteral("DeckLink Duo 2 \u2014 Blackmagic"));
    ask = confirmations.openDialog();
    ASSERT_NE(ask, nullptr);
    press(*ask, QStringLiteral("Switch Output"));
    EXPECT_TRUE(world.settings.selectedOutputStableID.value().startsWith(QStringLiteral("bmd:")));
    EXPECT_EQ(player.attachedDeviceName(), QStringLiteral("DeckLink Duo 2"));
    EXPECT_TRUE(player.isAJADeviceReady());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isFileLoaded(); }, test::kPatienceMs));
    EXPECT_EQ(playlist.currentIndex(), -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return deckLink.frames().size() >= deckLinkBefore + 5; }, test::kPatienceMs))
        << "the idle picture reaches the chosen device";
    EXPECT_EQ(rig.card(0).channelSettings(devices::aja::AjaChannel::Channel1).format, clipFormat)
        << "the card left behind was re-configured on the way out";
    player.shutdownAJADevice();
    engine::test::useDeckLinkDevices("[]");
}

TEST_F(OutputPageOnACard, ADeckLinkWithoutTheConfiguredFormatShowsTheNearestItLists) {
    const engine::test::SimulatedDeckLinkHook& deckLink = engine::test::simulatedDeckLink();
    engine::test::useDeckLinkDevices("[" + kFiftyHertzDeckLink + "]");
    // UHD 29.97, which the device lacks; UHD 25 is the nearest it lists.
    ASSERT_EQ(world.settings.defaultOutputFormat.value(), AJAOutputFormat::uhd2160p2997);
    world.settings.selectedOutputStableID.set(QStringLiteral("bmd:77"));
    const auto framesAtUhd25 = [&](std::size_t from, std::size_t least) {
        const std::vector<OrveloSimDeckLinkFrame> frames = deckLink.frames();
        if (frames.size() < from + least) return false;
        return std::all_of(frames.begin() + std::ptrdiff_t(from), frames.end(), [](const auto& frame) {
            return frame.width == 3840 && frame.height == 2160 &&
                   double(frame.timeScale) / double(frame.duration) == 25.0;
        });
    };

    // A fresh start on it: the idle picture is on the output, no format error.
    std::size_t from = deckLink.frames().size();
    open();
    EXPECT_TRUE(player.isAJADeviceReady()) << player.lastAJAError().value_or(QString()).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesAtUhd25(from, 5); }, test::kPatienceMs));
    const OutputRaster raster = player.synthOutputRaster();
    EXPECT_EQ(std::tuple(raster.width, raster.height, raster.fps), std::tuple(3840, 2160, 25.0));

    // A web row plays at that format on the output, not only in the preview.
    from = deckLink.frames().size();
    const QString webRow =
        QStringLiteral("/ORVELO-Web/%1.orveloweb").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ASSERT_TRUE(player.loadVideoFile(webRow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.clipWorkPending() && player.isFileLoaded(); }, test::kPatienceMs));
    EXPECT_TRUE(player.isAJADeviceReady()) << player.lastAJAError().value_or(QString()).toStdString();
    // The loaded row parks its first picture: the device is primed afresh with it, and may
    // then hold it without further writes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return framesAtUhd25(from, 1); }, test::kPatienceMs));
    player.shutdownAJADevice();
    engine::test::useDeckLinkDevices("[]");
}

TEST_F(OutputPageOnACard, TheCardsReferenceHoldsBackAFormatOfAnotherFamily) {
    world.settings.selectedOutputStableID.set(QString::fromStdString(rig.stableId("Kona 5")));
    world.settings.defaultOutputFormat.set(AJAOutputFormat::hd1080p25);
    open();
    ASSERT_TRUE(player.isAJADeviceReady());

    // 50 is of the reference's family: stored at once.
    pick(picker("formatPicker"), QStringLiteral("1080p 50"));
    EXPECT_EQ(world.settings.defaultOutputFormat.value(), AJAOutputFormat::hd1080p50);
    EXPECT_EQ(panel->freeRunConfirmation(), nullptr);

    pick(picker("formatPicker"), QStringLiteral("1080p 29.97"));
    QMessageBox* alert = panel->freeRunConfirmation();
    ASSERT_NE(alert, nullptr) << "29.97 cannot lock to a 25 Hz reference";
    EXPECT_EQ(world.settings.defaultOutputFormat.value(), AJAOutputFormat::hd1080p50);
    const double referenceFps = world.settingsNavigation.referenceLockCheckHandler(29.97).second;
    EXPECT_TRUE(alert->informativeText().startsWith(
        QStringLiteral("A genlock reference (%1 family) is connected, but 1080p 29.97 runs")
            .arg(refFpsLabel(referenceFps))))
        << alert->informativeText().toStdString();
    alert->reject();
    player.shutdownAJADevice();
}

}  // namespace
}  // namespace orvelo
