// The "Device" tab over the machine's outputs as the player's services list them: the
// simulated AJA cards, the simulated DeckLink library (drivers older and newer than the
// minimum, with a made-up PCI bus that does or does not hold DeckLink hardware) and the
// screens Qt reports. Every card's rows, Refresh finding a card plugged in while the tab
// is open, the formats card, and the confirmation before Re-engage or "Assign output"
// takes a playing clip off air. With ORVELO_SCREENSHOT_DIR set it saves device-tab-*.png
// (see scripts/screenshot-settingsui).

#include "../../settings/SettingsTestStore.h"
#include "AnsweringConfirmations.h"
#include "DeckLinkSinkRig.h"
#include "Patience.h"
#include "Screenshots.h"
#include "SimulatedCardRig.h"
#include "TestMedia.h"
#include "engine/player_api.h"
#include "mainwindow/window/DeviceInfoSources.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/DeviceCards.h"
#include "settingsui/DeviceInfoPanel.h"
#include "settingsui/DisplayInfo.h"
#include "ui/InterfaceScaling.h"
#include "ui/ScreenProvider.h"
#include "ui/Theme.h"
#include "ui/Tone.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace orvelo {
namespace {

// The rows of a card's attribute grid, as shown.
AttributeRows shownRows(const QWidget& card) {
    AttributeRows rows;
    const auto* grid = card.findChild<QWidget*>(QStringLiteral("attributes"));
    // A card without an attribute grid yields an empty list, so "no rows" and "no grid" look the
    // same here. The fallback card test therefore looks for the grid itself.
    if (!grid) return rows;
    const auto* layout = static_cast<const QGridLayout*>(grid->layout());
    // The loop expects a label in column 0 and column 1 of every grid row, as itemAtPosition
    // returns null for an empty cell. A card that lays out its grid differently needs a change
    // here too.
    for (int row = 0; row < layout->rowCount(); ++row) {
        const auto* label = qobject_cast<QLabel*>(layout->itemAtPosition(row, 0)->widget());
        const auto* value = qobject_cast<QLabel*>(layout->itemAtPosition(row, 1)->widget());
        rows.append({label->text(), value->text()});
    }
    return rows;
}

// A missing label reads as an empty QString, which compares equal to an empty text. Tests that
// need a label to be absent check findChild against nullptr instead.
QString textOf(const QWidget& card, const char* name) {
    const auto* label = card.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

QStringList badgesOf(const QWidget& card) {
    QStringList badges;
    for (const QLabel* badge : card.findChildren<QLabel*>(QStringLiteral("badge"))) badges.append(badge->text());
    return badges;
}

// The main screen first, as the application publishes them: the engine lists every
// screen after it as an external display.
void publishScreens(bool withExternal) {
    // The vector value-initialises its one record, so the fields not set below start at zero. This
    // made-up "operator" screen takes the first place, which the engine does not list as an
    // output.
    std::vector<COutputScreen> records(1);
    std::strcpy(records[0].name, "operator");
    records[0].number = 1;
    if (withExternal) {
        // Qt's primary screen plays the external display, in second place. Its name and number
        // come from the same QScreen the tests later measure, so the card's rows can be compared
        // with what Qt reports.
        const QScreen* screen = QGuiApplication::primaryScreen();
        COutputScreen external{};
        // Copying at most one byte less than the array holds leaves the last byte at the zero that
        // {} gave it, so a long screen name is cut but stays terminated.
        std::strncpy(external.name, screen->name().toUtf8().constData(), sizeof external.name - 1);
        external.number = stableDisplayNumber(screen->name(), screen->serialNumber());
        records.push_back(external);
    }
    zk_set_output_screens(records.data(), int32_t(records.size()));
}

// The number must be derived exactly as publishScreens() derives it, from the screen's name and
// serial number. Otherwise the identifier would name a display that was never published.
QString externalStableID() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return QStringLiteral("display:%1").arg(stableDisplayNumber(screen->name(), screen->serialNumber()));
}

class DeviceTab : public testing::Test {
protected:
    // Each case starts from the same world: a 16.1.2 driver with no devices, no external display
    // and no DeckLink hardware on the bus. The panel is not built here, so a case changes this
    // world first and then calls open(), which runs the scan.
    DeviceTab() {
        engine::test::simulatedDeckLink();
        useDeckLink(R"json("apiVersion": "16.1.2", "devices": [])json");
        publishScreens(false);
        pciBus(false);
    }
    ~DeviceTab() override {
        // The panel goes first, while the settings, navigation and confirmations it was given
        // still exist. The waits below then deal with whatever work it left behind.
        host.reset();
        // Readings still under way finish before the case's world goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return readings->underWay == 0; }, test::kPatienceMs));
        // The counter is also zero while a reading is queued but has not begun, so draining the
        // thread pool covers what the wait above cannot see.
        QThreadPool::globalInstance()->waitForDone();
    }

    // The simulated DeckLink library's file: `members` inside its outer braces.
    void useDeckLink(const std::string& members) {
        // The counter is shared by all cases in the process, so successive calls write
        // device-tab-0.json, device-tab-1.json and so on. A later call never rewrites a file that
        // an earlier scan may still be reading.
        static int files = 0;
        const std::string path =
            engine::test::writeScratchFile("device-tab-" + std::to_string(files++) + ".json", "{" + members + "}");
        // The final 1 makes setenv replace an existing value, so the latest call decides which
        // devices the next scan finds.
        setenv("ORVELO_SIMULATED_DECKLINK_DEVICES", path.c_str(), 1);
    }
    // A PCI bus with an Intel bridge and, when asked, a DeckLink card.
    void pciBus(bool withDeckLink) {
        // Writes one <root>/<folder>/vendor file, the part of a PCI device's folder that is laid
        // out here. Opening with WriteOnly truncates, so calling it again for the same folder is
        // harmless. The ASSERT inside returns from the lambda alone.
        const auto device = [&](const char* folder, const char* vendor) {
            QDir(pci.path()).mkpath(QString::fromLatin1(folder));
            QFile file(pci.filePath(QStringLiteral("%1/vendor").arg(QString::fromLatin1(folder))));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(vendor);
        };
        device("0000:00:00.0", "0x8086\n");
        // The folder has to be removed as well as not written, because a case may have called
        // pciBus(true) before. The banner table does this when it goes from a row with a card to
        // one without.
        if (withDeckLink)
            device("0000:03:00.0", "0xbdbd\n");
        else
            QDir(pci.filePath(QStringLiteral("0000:03:00.0"))).removeRecursively();
    }

    // Shows a fresh panel and returns once its first scan and driver reading are in. It can be
    // called several times in a case; each call destroys the previous panel, so card and button
    // pointers taken before it must not be used afterwards.
    DeviceInfoPanel& open(double scale = 1.0) {
        // The Settings window's detail pane: a scrolling page with a 20-point inset, which
        // owns the panel.
        host.reset();
        host = std::make_unique<QScrollArea>();
        host->setWidgetResizable(true);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(20, 20, 20, 20);
        // The panel receives the services at this point, so a case that replaces one of them, as
        // the placeholder test does, has to do it before open().
        panel = new DeviceInfoPanel(services, page);
        layout->addWidget(panel);
        // The scroll area takes ownership of the page, and through it of the panel. Qt asks for
        // the page's layout to be in place before setWidget, which is why this comes after the
        // layout is filled.
        host->setWidget(page);
        host->resize(820, 700);
        // Any scale other than exactly 1.0 selects the 1.25 step; the tests pass no other values
        // than these two.
        appFontScale(host.get(), scale == 1.0 ? UIFontScale::x1 : UIFontScale::x1_25);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        // settle() uses ASSERT, which ends settle() alone when the wait runs out. The failure is
        // recorded, but open() still returns the panel and the case goes on.
        settle();
        return *panel;
    }
    // Until both scans and the driver reading have arrived.
    void settle() {
        // driverStatus() is tested for being present, not for being new. A case that waits for a
        // changed driver version has to poll for the change itself.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !panel->scan().isScanning() && panel->driverStatus(); }, test::kPatienceMs));
        // waitForDone blocks without running the event loop, so results that workers queue for
        // this thread are not delivered yet. The short qWait after it runs the loop and lets them
        // reach the cards.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
    }
    void clickRefresh() {
        QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("refresh")), Qt::LeftButton);
    }
    // Rows of accepted formats, as the attached device last answered.
    void formatRowsBuiltFor(const QString& device) {
        // Fills the rows with a handler that accepts every format, and asserts that some exist.
        // Without that check, a later "the rows are empty" could pass although nothing was ever
        // cleared.
        navigation.setAttachedDeviceName(device);
        navigation.deviceFormatSupportHandler = [](int, int, double) { return true; };
        navigation.refreshSupportedFormats();
        ASSERT_FALSE(navigation.supportedFormatRows().isEmpty());
    }
    // The banner is expected to exist in the panel at all times and to be shown or hidden. Tests
    // therefore ask for its visibility, not its presence.
    QWidget& banner() { return *panel->findChild<QWidget*>(QStringLiteral("oldDriverBanner")); }

    // The order of the members matters. They are constructed from top to bottom: settings needs
    // the store, readings needs the path of pci, and services refers to settings, navigation,
    // confirmations and readings. They are destroyed in reverse, so the host goes before what its
    // panel uses.
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    SettingsNavigation navigation;
    test::AnsweringConfirmations confirmations;
    // Read through a lambda in the services, so a case can change it while the panel is open and
    // the next query sees the new value.
    bool playing = false;
    QTemporaryDir pci;
    // What a reading uses, shared with its thread: the panel's thread for a reading may start
    // only after the case has ended.
    struct DriverReadings {
        explicit DriverReadings(QString root) : pciRoot(std::move(root)) {}
        const QString pciRoot;
        // Atomic because a reading changes it on its own thread while the destructor polls it on
        // the test's thread.
        std::atomic<int> underWay = 0;
    };
    const std::shared_ptr<DriverReadings> readings = std::make_shared<DriverReadings>(pci.path());
    // The scan, the driver reading and the DeckLink details are the application's functions, not
    // fakes. The fixture steers them from outside, through the simulated library's file, the PCI
    // folder and the published screens.
    DeviceInfoServices services{settings,
                                navigation,
                                confirmations,
                                makePlayerDeviceScan,
                                [readings = readings] {
                                    // The count goes up before the reading touches the PCI folder
                                    // and down after it is done with it, so zero means that no
                                    // reading is inside that folder. The captured shared pointer
                                    // keeps the count and the path alive even after the fixture
                                    // has gone.
                                    ++readings->underWay;
                                    DeckLinkDriverReading reading = readDeckLinkDriver(readings->pciRoot);
                                    --readings->underWay;
                                    return reading;
                                },
                                deckLinkDetails,
                                [this] { return playing; }};
    // The host owns the page and the panel. The plain pointer below only refers into it and is
    // valid from open() until the next host.reset().
    std::unique_ptr<QScrollArea> host;
    DeviceInfoPanel* panel = nullptr;
};

TEST_F(DeviceTab, AnAJACardShowsItsIdentityAndConnectors) {
    // The rig has to exist before open(), whose scan finds its cards. The device ID is given in
    // decimal and shown in hexadecimal: 3735928559 becomes 0xDEADBEEF, and 16 on the second card
    // becomes 0x10.
    test::SimulatedCardRig rig(
        R"json({"name": "Kona 5", "description": "Kona 5 (PCIe)", "serial": "K5000001", "deviceId": 3735928559,
            "sdiInputs": 2, "sdiOutputs": 4, "hdmiInputs": 0, "hdmiOutputs": 1, "analogInputs": 0, "analogOutputs": 0,
            "embeddedAudioInputChannels": 8, "embeddedAudioOutputChannels": 16},
           {"name": "Io 4K", "description": "Io 4K", "serial": "IO000002", "deviceId": 16, "analogInputs": 1,
            "analogOutputs": 2})json");
    open();
    const QList<DeviceCardFrame*> cards = panel->cards();
    ASSERT_EQ(cards.size(), 2);

    EXPECT_EQ(textOf(*cards[0], "cardName"), "Kona 5");
    EXPECT_EQ(textOf(*cards[0], "cardState"), "Ready");
    EXPECT_EQ(textOf(*cards[0], "cardIndex"), "Index 0");
    EXPECT_EQ(textOf(*cards[0], "cardSubtitle"), "Kona 5 (PCIe)");
    EXPECT_TRUE(badgesOf(*cards[0]).isEmpty());
    // HDMI keeps its row with 0 inputs because it has an output. Analog has 0 of both, so its row
    // is left out and five rows remain.
    EXPECT_EQ(shownRows(*cards[0]), (AttributeRows{{"Serial", "K5000001"},
                                                   {"Device ID", "0xDEADBEEF"},
                                                   {"SDI", "2 in / 4 out"},
                                                   {"HDMI", "0 in / 1 out"},
                                                   {"Embedded audio", "8 in / 16 out channels"}}));

    // A description equal to the name is not repeated; analog connectors get their row.
    EXPECT_EQ(textOf(*cards[1], "cardIndex"), "Index 1");
    EXPECT_EQ(cards[1]->findChild<QLabel*>(QStringLiteral("cardSubtitle")), nullptr);
    const AttributeRows io = shownRows(*cards[1]);
    // The analog row goes between HDMI and embedded audio. That makes six rows and puts it at
    // index 4.
    ASSERT_EQ(io.size(), 6);
    EXPECT_EQ(io[1], (std::pair<QString, QString>{"Device ID", "0x10"}));
    EXPECT_EQ(io[4], (std::pair<QString, QString>{"Analog", "1 in / 2 out"}));
}

TEST(DeviceCardRows, AnAJACardsStateAndMissingValues) {
    // Ready decides first; a card that is not ready is yellow while connected and red when it is
    // not.
    const struct {
        bool ready, connected;
        const char* state;
        Tone tone;
    } states[] = {{true, true, "Ready", Tone::green},
                  {false, true, "Connected", Tone::yellow},
                  {false, false, "Disconnected", Tone::red}};
    for (const auto& c : states) {
        AjaCardInfo card;
        card.isReady = c.ready;
        card.isConnected = c.connected;
        // The card is built without a panel or a parent, so the unique_ptr is its sole owner.
        std::unique_ptr<DeviceCardFrame> frame(ajaDeviceCard(card, nullptr));
        EXPECT_EQ(textOf(*frame, "cardState"), c.state);
        EXPECT_EQ(textOf(*frame, "cardName"), "Unnamed device");
        // The state's colour is read from the label's palette, so a card that coloured the text
        // through a style sheet would not pass here.
        EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("cardState"))->palette().color(QPalette::WindowText),
                  toneColor(c.tone))
            << c.state;
    }
    // A default card has no serial, yet keeps the row with a dash. Its five rows are the same
    // number as those of the Kona above, which has no analog connectors.
    AjaCardInfo bare;
    EXPECT_EQ(ajaCardRows(bare).first(), (std::pair<QString, QString>{"Serial", "—"}));
    EXPECT_EQ(ajaCardRows(bare).size(), 5);
}

// An output with nothing more to show gets the header alone, its vendor as the badge.
TEST(DeviceCardRows, TheFallbackCardIsTheHeaderAlone) {
    const struct {
        OutputTargetVendor vendor;
        const char* badge;
    } vendors[] = {{OutputTargetVendor::aja, "AJA"},
                   {OutputTargetVendor::blackmagic, "Blackmagic"},
                   {OutputTargetVendor::externalDisplay, "External Display"}};
    for (const auto& c : vendors) {
        // An empty name becomes "Unnamed device". Of the two numbers, 5 is the index shown in the
        // header; the 2 does not appear there.
        std::unique_ptr<DeviceCardFrame> card(fallbackDeviceCard({QString(), c.vendor, 2, 5, {}}, nullptr));
        EXPECT_EQ(textOf(*card, "cardName"), "Unnamed device");
        EXPECT_EQ(badgesOf(*card), QStringList{QString::fromUtf8(c.badge)});
        EXPECT_EQ(textOf(*card, "cardIndex"), "Index 5");
        EXPECT_EQ(card->findChild<QWidget*>(QStringLiteral("attributes")), nullptr);
    }
}

// Two DeckLink devices: a sub-device that tells everything, and one that tells little.
const char* const kDeckLinkDevices = R"json("devices": [
  {"modelName": "DeckLink 8K Pro", "displayName": "DeckLink 8K Pro (3)",
   "attributes": {"peid": 255, "subi": 2, "nsbd": 4, "dbus": "'pci '", "vocn": 3, "vicn": 1, "mach": 16,
                  "mprf": 3, "hrin": true, "hltc": true, "sqls": true, "keyi": true, "keye": false}},
  {"modelName": "UltraStudio Mini", "displayName": "UltraStudio Mini",
   "attributes": {"vocn": 2, "mach": 2, "nsbd": 1}}])json";

TEST_F(DeviceTab, DeckLinkCardsShowWhatTheDriverTells) {
    useDeckLink(std::string(R"json("apiVersion": "16.1.2", )json") + kDeckLinkDevices);
    open();
    const QList<DeviceCardFrame*> cards = panel->cards();
    ASSERT_EQ(cards.size(), 2);

    // A sub-device is listed under its display name and number; the subtitle is the plain name.
    EXPECT_EQ(textOf(*cards[0], "cardName"), "DeckLink 8K Pro #3");
    EXPECT_EQ(textOf(*cards[0], "cardSubtitle"), "DeckLink 8K Pro (3)");
    EXPECT_EQ(badgesOf(*cards[0]), QStringList{"Blackmagic"});
    EXPECT_EQ(textOf(*cards[0], "cardIndex"), "Index 0");
    // How the values become rows: vocn 3 combines 1 (SDI) and 2 (HDMI), while vicn 1 is SDI alone.
    // subi counts from zero, so 2 with nsbd 4 reads "3 of 4". peid 255 is shown as 0xFF, and keyi
    // without keye gives internal keying.
    EXPECT_EQ(shownRows(*cards[0]), (AttributeRows{{"Driver (Desktop Video)", "16.1.2"},
                                                   {"Connection", "PCIe"},
                                                   {"Video out", "SDI, HDMI"},
                                                   {"Video in", "SDI"},
                                                   {"Embedded audio", "16 out channels"},
                                                   {"Reference in", "Yes"},
                                                   {"LTC in", "Yes"},
                                                   {"Quad-link SDI", "Yes"},
                                                   {"Keying", "Internal"},
                                                   {"Min preroll", "3 frames"},
                                                   {"Sub-device", "3 of 4"},
                                                   {"Persistent ID", "0xFF"}}));

    EXPECT_EQ(textOf(*cards[1], "cardName"), "UltraStudio Mini");
    EXPECT_EQ(cards[1]->findChild<QLabel*>(QStringLiteral("cardSubtitle")), nullptr);
    // Missing attributes fall into two groups. Connection, video in, reference and LTC keep their
    // rows with an empty text, a dash or "No". Quad-link, min preroll and persistent ID drop out,
    // and so does the sub-device row of a device whose nsbd is 1.
    EXPECT_EQ(shownRows(*cards[1]), (AttributeRows{{"Driver (Desktop Video)", "16.1.2"},
                                                   {"Connection", ""},
                                                   {"Video out", "HDMI"},
                                                   {"Video in", "—"},
                                                   {"Embedded audio", "2 out channels"},
                                                   {"Reference in", "No"},
                                                   {"LTC in", "No"},
                                                   {"Keying", "None"}}));

    // After Refresh the new cards read their devices again.
    useDeckLink(R"json("apiVersion": "16.1.2", "devices": [{"modelName": "Gone", "displayName": "Gone"}])json");
    clickRefresh();
    settle();
    // The cards are asked for again because the list taken before Refresh still points at the old
    // ones.
    ASSERT_EQ(panel->cards().size(), 1);
    EXPECT_EQ(textOf(*panel->cards()[0], "cardName"), "Gone");
}

TEST(DeviceCardRows, KeyingFromBothFlags) {
    EXPECT_EQ(keyingText(true, true), "Internal + external");
    EXPECT_EQ(keyingText(true, false), "Internal");
    EXPECT_EQ(keyingText(false, true), "External");
    EXPECT_EQ(keyingText(false, false), "None");
}

TEST_F(DeviceTab, ADeckLinkWhoseDetailsCannotBeReadKeepsItsPlaceholder) {
    // Replaces the details service before the panel is built. The scan still finds both devices;
    // what fails is the reading of their attributes.
    services.deckLinkDetails = [](qint64) { return std::nullopt; };
    useDeckLink(std::string(R"json("apiVersion": "16.1.2", )json") + kDeckLinkDevices);
    open();
    ASSERT_EQ(panel->cards().size(), 2);
    // open() has already waited for the scan and the thread pool, so the placeholder seen here is
    // the card's lasting state and not a moment before the answer.
    EXPECT_EQ(textOf(*panel->cards()[0], "cardPlaceholder"), "Reading device attributes…");
    EXPECT_TRUE(shownRows(*panel->cards()[0]).isEmpty());
}

TEST_F(DeviceTab, TheOldDriverBannerWantsATooOldDriverAndDeckLinkHardware) {
    // The rows 15.3 and 16.0 enclose the minimum: the first is too old, the second is enough. An
    // empty version text still means that a driver is installed, and counts as too old. A null one
    // means no driver, which shows no banner even with a card on the bus.
    const struct {
        const char* name;
        const char* apiVersion;  // null: no driver
        bool hardware;
        const char* headline;  // null: no banner
    } cases[] = {
        {"a 15.3 driver with a card", "15.3", true, "Blackmagic Desktop Video 15.3 is too old"},
        {"a driver without a version text", "", true, "Blackmagic Desktop Video unknown is too old"},
        {"a 16.0 driver with a card", "16.0", true, nullptr},
        {"a 16.1.2 driver with a card", "16.1.2", true, nullptr},
        {"a 15.3 driver without a card", "15.3", false, nullptr},
        {"no driver with a card", nullptr, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For "no driver" the apiVersion member is left out altogether, which differs from writing
        // it with an empty text.
        useDeckLink(c.apiVersion
                        ? std::string(R"json("apiVersion": ")json") + c.apiVersion + R"json(", "devices": [])json"
                        : std::string(R"json("devices": [])json"));
        pciBus(c.hardware);
        open();
        // isVisibleTo(panel) asks whether the banner would show if the panel did, so the result
        // does not depend on the window being on screen.
        EXPECT_EQ(banner().isVisibleTo(panel), c.headline != nullptr);
        if (c.headline) {
            EXPECT_EQ(banner().findChild<QLabel*>(QStringLiteral("bannerTitle"))->text(),
                      QString::fromUtf8(c.headline));
        }
    }

    // A new reading removes the banner once the driver is updated.
    useDeckLink(R"json("apiVersion": "15.3", "devices": [])json");
    pciBus(true);
    open();
    ASSERT_TRUE(banner().isVisibleTo(panel));
    // The version alone changes here. The card stays on the simulated bus, so it cannot be missing
    // hardware that removes the banner.
    useDeckLink(R"json("apiVersion": "16.2", "devices": [])json");
    clickRefresh();
    // Polls the banner itself, since settle() would already be content with the 15.3 reading if
    // that were still held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner().isVisibleTo(panel); }, test::kPatienceMs));
    EXPECT_EQ(panel->driverStatus()->version, "16.2");
}

TEST_F(DeviceTab, AnExternalDisplayShowsItsScreen) {
    publishScreens(true);
    open();
    ASSERT_EQ(panel->cards().size(), 1);
    auto* card = qobject_cast<ExternalDisplayCard*>(panel->cards()[0]);
    ASSERT_NE(card, nullptr);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // QScreen gives its size in device-independent pixels, while the card shows physical ones: 800
    // × 600 at a ratio of 2 would read "1600 × 1200". The refresh rate below falls back to a dash
    // when Qt reports none.
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    EXPECT_EQ(
        shownRows(*card),
        (AttributeRows{{"Resolution", QStringLiteral("%1 × %2").arg(pixels.width()).arg(pixels.height())},
                       {"Refresh rate", screen->refreshRate() > 0 ? QString::asprintf("%.2f Hz", screen->refreshRate())
                                                                  : QStringLiteral("—")},
                       {"Color space", "—"}}));
    EXPECT_EQ(badgesOf(*card).first(), "External Display");
    EXPECT_EQ(textOf(*card, "cardIndex"), "Index 0");
}

TEST(DisplayInfoFetch, IdentifiersThatNameNoConnectedScreenGiveDashes) {
    const DisplayInfo none{"—", "—", "—"};
    // The sign, the space and the letters must be refused although a lenient number parser would
    // take some of them, and 99999999999 does not fit in 32 bits. "aja:0" has the wrong prefix.
    // "display:7" is well formed but is expected to match no screen.
    for (const char* id :
         {"display:", "display:abc", "display:+5", "display: 5", "display:99999999999", "aja:0", "", "display:7"})
        EXPECT_EQ(DisplayInfo::fetch(QString::fromLatin1(id)), none) << id;
    // The counter-check: a connected screen does get a resolution, so the dashes above are not
    // simply what fetch always returns.
    EXPECT_NE(DisplayInfo::fetch(externalStableID()).resolution, "—");
}

TEST_F(DeviceTab, AssignOutputMakesTheDisplayTheProgramOutput) {
    publishScreens(true);
    int reEngaged = 0;
    // Counts the calls and reports success each time, since the count is above zero as soon as it
    // has been raised.
    navigation.reEngageDeviceHandler = [&] { return ++reEngaged > 0; };
    open();
    auto* card = qobject_cast<ExternalDisplayCard*>(panel->cards()[0]);
    ASSERT_NE(card, nullptr);
    auto* assign = card->findChild<QPushButton*>(QStringLiteral("assignOutput"));
    auto* programBadge = card->findChild<QLabel*>(QStringLiteral("programOutputBadge"));
    EXPECT_TRUE(assign->isVisibleTo(card));
    EXPECT_FALSE(programBadge->isVisibleTo(card));

    QTest::mouseClick(assign, Qt::LeftButton);
    // One click does two things: it stores the display's stable ID as the selected output and
    // re-engages once. As playing is false, no confirmation is requested.
    EXPECT_EQ(settings.selectedOutputStableID.value(), externalStableID());
    EXPECT_EQ(reEngaged, 1);
    EXPECT_TRUE(confirmations.requests.empty());
    EXPECT_FALSE(assign->isVisibleTo(card));
    EXPECT_TRUE(programBadge->isVisibleTo(card));
    EXPECT_EQ(programBadge->text(), "PROGRAM OUTPUT");

    // Another output chosen elsewhere brings the button back.
    settings.selectedOutputStableID.set(QStringLiteral("aja:SIM00001"));
    EXPECT_TRUE(assign->isVisibleTo(card));
    EXPECT_FALSE(programBadge->isVisibleTo(card));
}

// Either action unloads the playing clip: while one plays, the operator is asked first.
TEST_F(DeviceTab, WhileAClipPlaysReEngageAndAssignAskFirst) {
    publishScreens(true);
    int reEngaged = 0;
    navigation.reEngageDeviceHandler = [&] { return ++reEngaged > 0; };
    playing = true;
    open();
    // A rescan makes new cards: each button is looked up as it is clicked.
    const std::function<QPushButton*()> reEngage = [&] {
        return panel->findChild<QPushButton*>(QStringLiteral("reEngage"));
    };
    const std::function<QPushButton*()> assign = [&] {
        return panel->cards()[0]->findChild<QPushButton*>(QStringLiteral("assignOutput"));
    };
    const struct {
        std::function<QPushButton*()> button;
        const char* confirmText;
    } actions[] = {{reEngage, "Re-engage"}, {assign, "Assign output"}};
    // Each action is run twice: refused, which must leave both the count and the selected output
    // alone, and then accepted, which must re-engage exactly once more.
    for (const auto& action : actions) {
        SCOPED_TRACE(action.confirmText);
        confirmations.requests.clear();
        const int before = reEngaged;
        const QString selected = settings.selectedOutputStableID.value();
        QTest::mouseClick(action.button(), Qt::LeftButton);
        // Has to be an ASSERT, because the next line reads the first request and there must be
        // one.
        ASSERT_EQ(confirmations.requests.size(), 1u);
        EXPECT_EQ(confirmations.requests[0].confirmText, action.confirmText);
        EXPECT_TRUE(confirmations.answer(false));
        EXPECT_EQ(reEngaged, before);
        EXPECT_EQ(settings.selectedOutputStableID.value(), selected);

        QTest::mouseClick(action.button(), Qt::LeftButton);
        EXPECT_TRUE(confirmations.answer(true));
        EXPECT_EQ(reEngaged, before + 1);
        // An accepted action starts a rescan that replaces the cards. Waiting for it here means
        // that the next action finds its button on a finished card.
        settle();
    }
    EXPECT_EQ(settings.selectedOutputStableID.value(), externalStableID());

    // Stopped, it acts at once.
    playing = false;
    confirmations.requests.clear();
    QTest::mouseClick(reEngage(), Qt::LeftButton);
    EXPECT_TRUE(confirmations.requests.empty());
    // Three in all: one accepted Re-engage, one accepted "Assign output" and this unconfirmed
    // click.
    EXPECT_EQ(reEngaged, 3);
}

TEST_F(DeviceTab, RefreshFindsACardPluggedInWhileTheTabIsOpen) {
    // The second card is declared but marked unplugged, so the first scan lists one card, and
    // plugging it in later needs no new rig.
    test::SimulatedCardRig rig(
        R"json({"name": "Kona 5", "serial": "K5000001"}, {"name": "Io 4K", "serial": "IO000002", "faults": {"unplugged": true}})json");
    open();
    ASSERT_EQ(panel->cards().size(), 1);

    rig.card(1).setPluggedIn(true);
    clickRefresh();
    // Checked straight after the click, before settle() lets the results in. The progress bar
    // therefore has to appear as part of the click, not once the scan has come back.
    EXPECT_TRUE(panel->findChild<QProgressBar*>(QStringLiteral("scanProgress"))->isVisibleTo(panel));
    settle();
    ASSERT_EQ(panel->cards().size(), 2);
    EXPECT_EQ(textOf(*panel->cards()[1], "cardName"), "Io 4K");
    EXPECT_FALSE(panel->findChild<QProgressBar*>(QStringLiteral("scanProgress"))->isVisibleTo(panel));
}

TEST_F(DeviceTab, WithNoOutputTheEmptyStateAndADisabledReEngage) {
    // Rows built earlier for a device that has gone are cleared by the check after the scan.
    formatRowsBuiltFor(QStringLiteral("Kona 5"));
    int reEngaged = 0;
    // With a handler installed, a missing handler cannot be what disables the button; the absence
    // of outputs is.
    navigation.reEngageDeviceHandler = [&] { return ++reEngaged > 0; };

    open();
    EXPECT_TRUE(panel->cards().isEmpty());
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisibleTo(panel));
    auto* reEngage = panel->findChild<QPushButton*>(QStringLiteral("reEngage"));
    EXPECT_FALSE(reEngage->isEnabled());
    EXPECT_EQ(reEngage->toolTip(), "No output device connected. Connect an AJA or Blackmagic device, then Refresh.");
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("supportedFormats"))->isVisibleTo(panel));
    // Polled because the rows are cleared after the scan, while the formats card is already hidden
    // at this point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation.supportedFormatRows().isEmpty(); }, test::kPatienceMs));
}

TEST_F(DeviceTab, WithOnlyDisplaysReEngageStaysOpenAndTheFormatsGo) {
    formatRowsBuiltFor(QStringLiteral("Kona 5"));
    publishScreens(true);
    open();
    // A display counts as an output, which is enough to enable Re-engage. It does not stand in for
    // the vanished Kona 5, so the format rows built for that device still have to go.
    ASSERT_EQ(panel->cards().size(), 1);
    auto* reEngage = panel->findChild<QPushButton*>(QStringLiteral("reEngage"));
    EXPECT_TRUE(reEngage->isEnabled());
    EXPECT_EQ(reEngage->toolTip(),
              "Attach this app to the connected device and start output. Use after connecting "
              "a device while the app was already open.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation.supportedFormatRows().isEmpty(); }, test::kPatienceMs));
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("supportedFormats"))->isVisibleTo(panel));
}

TEST_F(DeviceTab, TheFormatsCardShowsWhatTheAttachedDeviceAccepts) {
    test::SimulatedCardRig rig(R"json({"name": "Kona 5", "serial": "K5000001"})json");
    // Accepts a width of 1920 at 25 and 59.94 and ignores the height. The two rates must therefore
    // end up in a single "1080p" row, joined by a dot. The rates are compared exactly, so they
    // have to be the same literals the list of formats uses.
    navigation.deviceFormatSupportHandler = [](int width, int, double fps) {
        return width == 1920 && (fps == 25 || fps == 59.94);
    };
    navigation.setAttachedDeviceName(QStringLiteral("Kona 5"));
    open();
    auto* formats = panel->findChild<QWidget*>(QStringLiteral("supportedFormats"));
    ASSERT_TRUE(formats->isVisibleTo(panel));
    EXPECT_EQ(formats->findChild<QLabel*>(QStringLiteral("formatsTitle"))->text(), "Formats supported by Kona 5");
    const auto* rows = static_cast<QGridLayout*>(formats->findChild<QWidget*>(QStringLiteral("formatRows"))->layout());
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(rows->itemAtPosition(0, 0)->widget())->text(), "1080p");
    EXPECT_EQ(qobject_cast<QLabel*>(rows->itemAtPosition(0, 1)->widget())->text(), "25 · 59.94");

    // Another attached device: the rows and the title follow it.
    navigation.deviceFormatSupportHandler = [](int width, int, double fps) { return width == 3840 && fps == 50; };
    navigation.setAttachedDeviceName(QStringLiteral("Io 4K"));
    EXPECT_EQ(formats->findChild<QLabel*>(QStringLiteral("formatsTitle"))->text(), "Formats supported by Io 4K");
    ASSERT_EQ(navigation.supportedFormatRows(), (QList<SupportedFormatRow>{{"UHD 2160p", "50"}}));
    // The row widget is rebuilt, so the test waits until one can be found and looks it up again.
    // The earlier rows pointer belongs to the widget that was replaced.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->findChild<QWidget*>(QStringLiteral("formatRows")) != nullptr; }));
    const auto* after = static_cast<QGridLayout*>(formats->findChild<QWidget*>(QStringLiteral("formatRows"))->layout());
    EXPECT_EQ(qobject_cast<QLabel*>(after->itemAtPosition(0, 0)->widget())->text(), "UHD 2160p");
}

// One picture per kind of card at both interface scales, for a look by eye.
TEST_F(DeviceTab, Screenshots) {
    if (qEnvironmentVariableIsEmpty("ORVELO_SCREENSHOT_DIR")) GTEST_SKIP() << "no ORVELO_SCREENSHOT_DIR";
    applyDarkAppearance(*qApp);
    for (const double scale : {1.0, 1.25}) {
        const QString suffix = scale == 1.0 ? QStringLiteral("1.0") : QStringLiteral("1.25");
        {
            // The rig lives in its own block so that the AJA card is gone before the DeckLink and
            // display pictures are taken.
            test::SimulatedCardRig rig(
                R"json({"name": "Kona 5", "description": "Kona 5 (PCIe)", "serial": "K5000001", "analogOutputs": 1})json");
            // Refuses the 7680-wide formats and 23.976, so the pictured list has gaps in it.
            navigation.deviceFormatSupportHandler = [](int width, int, double fps) {
                return width != 7680 && fps != 23.976;
            };
            navigation.setAttachedDeviceName(QStringLiteral("Kona 5"));
            open(scale);
            test::saveScreenshotIfAsked(*host, QStringLiteral("device-tab-aja-") + suffix);
        }
        // Both the name and the rows are cleared, so the formats card of the AJA picture does not
        // carry over into the following ones.
        navigation.setAttachedDeviceName({});
        navigation.clearSupportedFormats();
        // A 15.3 driver together with hardware on the bus puts the old-driver banner and both
        // DeckLink cards into one picture.
        useDeckLink(std::string(R"json("apiVersion": "15.3", )json") + kDeckLinkDevices);
        pciBus(true);
        open(scale);
        test::saveScreenshotIfAsked(*host, QStringLiteral("device-tab-decklink-") + suffix);
        useDeckLink(R"json("apiVersion": "16.1.2", "devices": [])json");
        pciBus(false);
        publishScreens(true);
        // The previous scale's round leaves the display selected. Without this reset the second
        // round would show the program badge where "Assign output" belongs.
        settings.selectedOutputStableID.set({});
        open(scale);
        test::saveScreenshotIfAsked(*host, QStringLiteral("device-tab-display-") + suffix);
        // The panel is not reopened: the open card follows the setting, so the second picture
        // differs in the badge alone.
        settings.selectedOutputStableID.set(externalStableID());
        test::saveScreenshotIfAsked(*host, QStringLiteral("device-tab-display-program-") + suffix);
        // Takes the display away again. With no DeckLink devices and no AJA rig left, this gives
        // the empty state, and the next round starts without an external screen.
        publishScreens(false);
        open(scale);
        test::saveScreenshotIfAsked(*host, QStringLiteral("device-tab-empty-") + suffix);
    }
}

}  // namespace
}  // namespace orvelo
