// The "Countdown" page over the simulated DeckLink library: the "DeckLink output" rows are
// the engine's own enumeration less the programme's device, and a countdown output that
// failed to start shows its failure in red under the DeckLink rows. With
// ORVELO_SCREENSHOT_DIR set it saves countdown-panel-decklink-error.png.

#include "CountdownPageWorld.h"
#include "DeckLinkSinkRig.h"
#include "mainwindow/window/OutputPanelSources.h"
#include "settingsui/StatusDot.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace orvelo {
namespace {

const engine::test::SimulatedDeckLinkHook& hook() { return engine::test::simulatedDeckLink(); }

// Two sub-devices of one card: persistent IDs 1001 and 2002.
std::string twoSubDevices() {
    const engine::test::DeckLinkDeviceJson first;
    engine::test::DeckLinkDeviceJson second;
    second.attributes = R"({"peid": 2002})";
    return "[" + first.text() + ", " + second.text() + "]";
}

class CountdownPageOnADeckLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hook().loaded());
        engine::test::useDeckLinkDevices(twoSubDevices());
        world.outputs = engineOutputTargets;
        world.settings.countdownBMDEnabled.set(true);
    }
    QComboBox& devicePicker() { return *world.panel->findChild<QComboBox*>(QStringLiteral("deckLinkPicker")); }
    std::vector<std::pair<QString, QString>> rows() {
        std::vector<std::pair<QString, QString>> texts;
        for (int index = 0; index < devicePicker().count(); ++index)
            texts.emplace_back(devicePicker().itemText(index), devicePicker().itemData(index).toString());
        return texts;
    }

    test::CountdownPageWorld world;
};

TEST_F(CountdownPageOnADeckLink, OffersTheEnumeratedDeckLinksButTheProgrammeOne) {
    QString programmeName;
    QString spareName;
    for (const OutputTarget& output : engineOutputTargets()) {
        if (output.stableID == QStringLiteral("bmd:1001")) programmeName = output.name;
        if (output.stableID == QStringLiteral("bmd:2002")) spareName = output.name;
    }
    ASSERT_FALSE(programmeName.isEmpty());
    ASSERT_FALSE(spareName.isEmpty());

    world.settings.selectedOutputStableID.set(QStringLiteral("bmd:1001"));
    world.open();
    EXPECT_EQ(rows(), (std::vector<std::pair<QString, QString>>{{"None", ""}, {spareName, "2002"}}));

    // The programme moved to a screen: both sub-devices are offered, in enumeration order.
    world.settings.selectedOutputStableID.set(QStringLiteral("display:7"));
    EXPECT_EQ(rows(),
              (std::vector<std::pair<QString, QString>>{{"None", ""}, {programmeName, "1001"}, {spareName, "2002"}}));

    // The card removed: the next redraw offers "None" only.
    engine::test::useDeckLinkDevices("[]");
    world.settings.countdownBMDUse5994.set(true);
    EXPECT_EQ(rows(), (std::vector<std::pair<QString, QString>>{{"None", ""}}));
}

TEST_F(CountdownPageOnADeckLink, AFailedStartShowsItsTextInRedUntilTheSwitchGoesOff) {
    world.settings.countdownBMDSubDevice.set(QStringLiteral("4242"));
    world.deckLink.setEnabled(true, QStringLiteral("4242"), false);
    ASSERT_EQ(world.deckLink.lastError(), QStringLiteral("Selected DeckLink output not found"));
    world.open();
    auto* error = world.panel->findChild<QLabel*>(QStringLiteral("deckLinkError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisibleTo(world.panel.get()));
    EXPECT_EQ(error->text(), QStringLiteral("Selected DeckLink output not found"));
    EXPECT_EQ(error->palette().color(QPalette::WindowText), failureRed());
    EXPECT_EQ(devicePicker().currentIndex(), -1) << "a stored device that is not there selects no row";
    test::CountdownPageWorld::savePicture(*world.panel, QStringLiteral("countdown-panel-decklink-error"));

    // The output is not followed: a start that works shows at the next redraw.
    world.deckLink.setEnabled(true, QStringLiteral("2002"), false);
    ASSERT_TRUE(world.deckLink.isRunning());
    EXPECT_TRUE(error->isVisibleTo(world.panel.get()));
    world.settings.countdownBMDSubDevice.set(QStringLiteral("2002"));
    EXPECT_FALSE(error->isVisibleTo(world.panel.get()));
    world.deckLink.setEnabled(false, {}, false);

    world.deckLink.setEnabled(true, QStringLiteral("4242"), false);
    world.settings.countdownFloatingEnabled.set(true);
    EXPECT_TRUE(error->isVisibleTo(world.panel.get()));
    world.settings.countdownBMDEnabled.set(false);
    EXPECT_FALSE(error->isVisibleTo(world.panel.get()));
    EXPECT_FALSE(devicePicker().isVisibleTo(world.panel.get()));
}

}  // namespace
}  // namespace orvelo
