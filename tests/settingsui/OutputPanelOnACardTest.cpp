// The "Output" page driving a real player on simulated AJA cards and a simulated DeckLink
// device through the handlers the main window installs: choosing an output engages it and
// its frames reach it, and the card's genlock reference holds back a format of another rate
// family.

#include "DeckLinkSinkRig.h"
#include "PageTestActions.h"
#include "Patience.h"
#include "PlayerWorld.h"
#include "SimulatedCardRig.h"
#include "mainwindow/window/OutputEngage.h"
#include "model/PlaylistManager.h"
#include "player/OutputDeviceService.h"
#include "player/VideoPlayer.h"
#include "settingsui/OutputPanel.h"

#include "mainwindow/window/OutputPanelSources.h"
#include "ui/FileChooser.h"

#include <QComboBox>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using test::pick;

// The Kona carries a 1080i50 reference on its genlock input; the Io has none.
const char* const kCards =
    R"({"name": "Kona 5", "serial": "K5000001", "reference": "1080i50"}, {"name": "Io 4K", "serial": "IO000002"})";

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
        panel = std::make_unique<OutputPanel>(
            OutputPanelServices{world.settings, world.settingsNavigation, chooser, engineOutputTargets, {}});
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
