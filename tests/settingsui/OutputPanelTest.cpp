// The Settings window's "Output" page over the engine's real output list: simulated AJA
// cards, simulated DeckLink devices and screens as the application reports them, read
// through the player's own output and DeckLink services. A test answers the file chooser
// and stands in for the main window's device handlers. With ORVELO_SCREENSHOT_DIR set it
// saves output-panel.png, output-panel-decklink.png and output-panel-idle-image.png (see
// scripts/screenshot-settingsui).

#include "AnsweringChooser.h"
#include "DeckLinkSinkRig.h"
#include "OutputFixtures.h"
#include "PageTestActions.h"
#include "Screenshots.h"
#include "player/OutputDeviceService.h"
#include "settings/AppSettings.h"
#include "settings/SettingsNavigation.h"
#include "settingsui/IdleContentRows.h"
#include "settingsui/OutputPanel.h"
#include "settingsui/SettingsForm.h"

#include "mainwindow/window/OutputPanelSources.h"
#include "settingsui/UnavailabilityBadge.h"
#include "ui/ConfirmationPresenter.h"
#include "ui/FileChooser.h"

#include "../settings/SettingsTestStore.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvelo {
namespace {

using test::pick;

// A single JSON object without brackets; machine() joins such objects and wraps them in the list
// the simulation reads.
const std::string kKonaCard = R"({"name": "Kona 5", "serial": "SIM00001", "sdiOutputs": 4})";
// The operator's own screen first (never an output), then a programme monitor.
const std::vector<engine::test::Screen> kScreensWithMonitor{{"eDP-1", 1}, {"HDMI-1", 518653563}};
// The number is the HDMI-1 screen's in kScreensWithMonitor. Tests compare this with the identifier
// the engine derives, so the two have to change together.
const QString kMonitorID = QStringLiteral("display:518653563");
// The number is the "peid" that deckLink() writes; the two have to change together.
const QString kDuoID = QStringLiteral("bmd:1001");

// A DeckLink whose output connectors are the bits of `connections`.
std::string deckLink(int connections) {
    // The attributes are replaced as a whole while the other fields keep the rig's defaults, among
    // them the name shown as "DeckLink Duo 2". The mask goes into "vocn" as a decimal number, so
    // deckLink(1 | 2) writes 3.
    engine::test::DeckLinkDeviceJson device;
    device.attributes =
        R"({"peid": 1001, "keyi": true, "keye": true, "sqls": true, "vocn": )" + std::to_string(connections) + "}";
    return device.text();
}

// Titles keep the picker's order, so comparing the list also checks which entry comes first.
QStringList entryTitles(const QComboBox& picker) {
    QStringList titles;
    for (int index = 0; index < picker.count(); ++index) titles << picker.itemText(index);
    return titles;
}

// ADD_FAILURE does not end the test, and callers click the result at once. A missing button is
// therefore reported and the first one returned in its place, so that the pointer is never null.
QAbstractButton* alertButton(QMessageBox& alert, const QString& text) {
    for (QAbstractButton* button : alert.buttons())
        if (button->text() == text) return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return alert.buttons().front();
}

// A click on the box itself: a check box laid out wider than its text ignores clicks beside it.
void tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// A test describes the simulated hardware with machine(), stores the settings it starts from and
// then calls open(), which builds the page from the fixture's members. The order matters: a page
// opened earlier has read the earlier machine. Handlers on navigation may be exchanged while a
// page is open, and settings changed behind its back are expected to show on it.
class OutputPage : public ::testing::Test {
protected:
    // The simulated DeckLink library has to be chosen before any output list is read. The members
    // are already built at this point, but outputs and connections merely hold functions and have
    // called nothing.
    OutputPage() { engine::test::simulatedDeckLink(); }
    ~OutputPage() override {
        // The page goes first so that none is open while its hardware is taken away. The cards,
        // devices and screens are set through free functions and would otherwise outlive the
        // fixture, so each is emptied for the next test.
        panel.reset();
        engine::test::useAjaCards("output-page-cards.json", "");
        engine::test::useDeckLinkDevices("[]");
        engine::test::installScreens({});
    }

    // The machine the engine finds from now on.
    void machine(const std::vector<std::string>& ajaCards, const std::vector<std::string>& deckLinks,
                 const std::vector<engine::test::Screen>& screens) {
        // The separator is added before every object but the first, so two cards become "{…}, {…}"
        // without a trailing comma, which JSON does not allow.
        std::string cards, devices;
        for (const std::string& card : ajaCards) cards += (cards.empty() ? "" : ", ") + card;
        for (const std::string& device : deckLinks) devices += (devices.empty() ? "" : ", ") + device;
        // No cards means an empty text rather than an empty "cards" list, the same call the
        // destructor makes. The DeckLink list below is different: without devices it is "[]".
        engine::test::useAjaCards("output-page-cards.json", cards.empty() ? "" : R"({"cards": [)" + cards + "]}");
        engine::test::useDeckLinkDevices("[" + devices + "]");
        engine::test::installScreens(screens);
    }

    // Calling this again replaces the page, so references and pointers to widgets of the previous
    // one are dead afterwards and have to be looked up again. Replace outputs or connections
    // before the call, as they are handed over here.
    OutputPanel& open(std::function<QWidget*(QWidget*)> peerParityRow = {}) {
        panel = std::make_unique<OutputPanel>(OutputPanelServices{settings, navigation, chooser, confirmations, outputs,
                                                                  connections, std::move(peerParityRow)});
        panel->resize(720, 1100);
        panel->show();
        // The tests send real mouse clicks, so the window has to be on screen before they go on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return *panel;
    }

    template <typename Widget>
    Widget& child(const char* name) {
        return test::namedChild<Widget>(*panel, name);
    }
    // Compares the whole text and returns the first match, hidden widgets included, or null.
    // Callers use the result without a check, so a changed caption in the page crashes the test
    // rather than failing an expectation.
    template <typename Widget>
    Widget* byText(const QString& text) {
        for (Widget* widget : panel->findChildren<Widget*>())
            if (widget->text() == text) return widget;
        return nullptr;
    }
    // A section is found by its header whether it is visible or not, and an unknown title is a
    // failure of its own. Without that, EXPECT_FALSE(sectionShown(…)) would pass for a mistyped
    // title.
    bool sectionShown(const char* title) {
        for (QGroupBox* box : panel->findChildren<QGroupBox*>())
            if (const QLabel* header = sectionHeader(*box); header && header->text() == QString::fromUtf8(title))
                return box->isVisibleTo(panel.get());
        ADD_FAILURE() << "no section " << title;
        return false;
    }
    // isVisibleTo asks whether the widget would show inside the panel, so the answer depends on
    // what the page has hidden and not on the state of the window.
    bool keyFillShown() { return byText<QLabel>(QStringLiteral("Key & Fill"))->isVisibleTo(panel.get()); }
    bool shown(QWidget& widget) { return widget.isVisibleTo(panel.get()); }
    // The idle rows of the section on show.
    IdleContentRows& idleRows() {
        // A page may hold idle rows in a section that is hidden, so the visible ones have to be
        // picked out before a test reads or clicks them.
        for (IdleContentRows* rows : panel->findChildren<IdleContentRows*>())
            if (rows->isVisibleTo(panel.get())) return *rows;
        ADD_FAILURE() << "no idle rows shown";
        return *panel->findChild<IdleContentRows*>();
    }

    // The order of the members counts: settings is built on store, and the panel, declared last,
    // uses everything above it and has to be destroyed before them.
    test::SettingsTestStore store;
    AppSettings settings{store.store()};
    SettingsNavigation navigation;
    test::AnsweringChooser chooser;
    DialogConfirmationPresenter confirmations{nullptr};
    // By default both are the functions the application uses, so the page reads the simulated
    // hardware through the real path. A test can put its own function in connections to fail or
    // record the reading.
    std::function<QList<OutputTarget>()> outputs = engineOutputTargets;
    std::function<std::optional<qint64>(qint64)> connections = deckLinkOutputConnections;
    std::unique_ptr<OutputPanel> panel;
};

// With nothing stored the page selects the card by itself, and that must stay a matter of display:
// the operator has chosen nothing yet.
TEST_F(OutputPage, NothingStoredShowsTheFirstCardAsSelectedWithoutWritingIt) {
    machine({kKonaCard}, {}, kScreensWithMonitor);
    open();
    QComboBox& picker = child<QComboBox>("outputPicker");
    EXPECT_EQ(entryTitles(picker), (QStringList{"Kona 5 — AJA", "HDMI-1 — External Display"}));
    EXPECT_EQ(picker.currentText(), QStringLiteral("Kona 5 — AJA"));
    EXPECT_TRUE(picker.isEnabled());
    EXPECT_TRUE(sectionShown("SDI device output"));
    EXPECT_FALSE(sectionShown("External display output"));
    EXPECT_FALSE(keyFillShown());
    EXPECT_TRUE(sectionShown("Power"));
    EXPECT_EQ(child<QComboBox>("formatPicker").count(), 16) << "no 8K on an AJA card";
    EXPECT_FALSE(shown(child<QComboBox>("connectorPicker")));
    // The key is looked up in the store because the setting's value would look the same whether
    // its default had been written or not.
    EXPECT_FALSE(store.store().contains(settings.selectedOutputStableID.key()));
    test::saveScreenshotIfAsked(*panel, QStringLiteral("output-panel"));
}

// No case here has a card to fall back on. A display therefore counts as selected only when its
// identifier is stored, and its section needs it to be plugged in as well; the "Output device" and
// "Power" sections stay in every case.
TEST_F(OutputPage, WithoutACardOrDeckLinkNothingIsSelectedImplicitly) {
    const struct {
        const char* machine;
        std::vector<engine::test::Screen> screens;
        QString stored;
        QStringList titles;
        QString current;
        // The picker is disabled when its one entry is a placeholder: "No output device connected"
        // or "(disconnected)". With a monitor listed it stays enabled even if nothing is selected,
        // since there is something to choose.
        bool enabled;
        bool displaySection;
    } cases[] = {
        {"displays only",
         kScreensWithMonitor,
         {},
         {"HDMI-1 — External Display", "Select an output…"},
         "Select an output…",
         true,
         false},
        {"nothing at all", {}, {}, {"No output device connected"}, "No output device connected", false, false},
        {"a stored display",
         kScreensWithMonitor,
         kMonitorID,
         {"HDMI-1 — External Display"},
         "HDMI-1 — External Display",
         true,
         true},
        {"a stored display unplugged", {}, kMonitorID, {"(disconnected)"}, "(disconnected)", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        // The previous case's page is still open while the machine and the setting change. Its
        // reaction does not matter, because open() then builds a new page from the new state.
        machine({}, {}, c.screens);
        settings.selectedOutputStableID.set(c.stored);
        open();
        QComboBox& picker = child<QComboBox>("outputPicker");
        EXPECT_EQ(entryTitles(picker), c.titles);
        EXPECT_EQ(picker.currentText(), c.current);
        EXPECT_EQ(picker.isEnabled(), c.enabled);
        EXPECT_FALSE(sectionShown("SDI device output"));
        EXPECT_EQ(sectionShown("External display output"), c.displaySection);
        EXPECT_TRUE(sectionShown("Output device"));
        EXPECT_TRUE(sectionShown("Power"));
    }
}

// The picker follows the number of connectors, not the stored choice. Mask 3 gives two entries and
// shows it; mask 2 gives HDMI alone, so it stays hidden while the selection still resolves to 2.
TEST_F(OutputPage, DeckLinkConnectorPickerOnlyForMoreThanOneConnector) {
    const struct {
        const char* machine;
        int connections;
        qint64 stored;
        bool pickerShown;
        QStringList titles;
        // Empty when the stored connector has no entry. For a stored 4 on mask 3 the picker shows
        // no current entry, and selection stays 4 so that the stored choice is not replaced.
        QString current;
        qint64 selection;
    } cases[] = {
        {"SDI and HDMI, none chosen", 1 | 2, 0, true, {"SDI", "HDMI"}, "SDI", 1},
        {"SDI and HDMI, HDMI chosen", 1 | 2, 2, true, {"SDI", "HDMI"}, "HDMI", 2},
        {"a single connector", 2, 0, false, {"HDMI"}, "HDMI", 2},
        {"a stored connector the device lacks", 1 | 2, 4, true, {"SDI", "HDMI"}, "", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        machine({}, {deckLink(c.connections)}, {});
        settings.selectedOutputStableID.set(kDuoID);
        settings.bmdOutputConnector.set(c.stored);
        open();
        QComboBox& connector = child<QComboBox>("connectorPicker");
        EXPECT_EQ(shown(connector), c.pickerShown);
        EXPECT_EQ(entryTitles(connector), c.titles);
        EXPECT_EQ(connector.currentText(), c.current);
        EXPECT_EQ(panel->connectorSelection(), c.selection);
        EXPECT_EQ(child<QComboBox>("formatPicker").count(), 24) << "8K is offered on a DeckLink";
        EXPECT_TRUE(keyFillShown());
        EXPECT_EQ(settings.bmdOutputConnector.value(), c.stored) << "reading writes nothing";
    }
}

// Two ways to end up without connectors: the device is listed but its details cannot be read, or
// it is no longer there. Neither may crash the page or overwrite the stored connector.
TEST_F(OutputPage, DeckLinkWhoseDetailsCannotBeReadOrIsGoneShowsNoConnectors) {
    machine({}, {deckLink(1 | 2)}, {});
    settings.selectedOutputStableID.set(kDuoID);
    settings.bmdOutputConnector.set(2);
    // No value stands for a device that gives no answer, although the simulated one would report
    // two connectors.
    connections = [](qint64) { return std::nullopt; };
    open();
    EXPECT_TRUE(panel->bmdConnectors().empty());
    EXPECT_FALSE(shown(child<QComboBox>("connectorPicker")));

    // The first page is closed before the machine changes, so the second half tests a fresh start
    // with the real reader and the DeckLink gone.
    panel.reset();
    machine({}, {}, {});
    connections = deckLinkOutputConnections;
    open();
    EXPECT_EQ(child<QComboBox>("outputPicker").currentText(), QStringLiteral("(disconnected)"));
    EXPECT_FALSE(sectionShown("SDI device output"));
    EXPECT_TRUE(keyFillShown()) << "Key & Fill follows the identifier, listed or not";
    EXPECT_EQ(settings.bmdOutputConnector.value(), 2);
}

// The handler takes no arguments and has to read the output from the settings, so the choice must
// be stored before it runs. The connectors are read last, after the new output is engaged.
TEST_F(OutputPage, ChoosingAnOutputStoresItThenReEngagesThenReadsTheConnectors) {
    machine({kKonaCard}, {deckLink(1 | 2)}, kScreensWithMonitor);
    QStringList order;
    QObject::connect(&settings.selectedOutputStableID, &SettingBase::changed,
                     [&] { order << "stored " + settings.selectedOutputStableID.value(); });
    // Recording the stored value, not just the call, shows which output a handler would find at
    // that moment.
    navigation.reEngageDeviceHandler = [&] {
        order << "re-engage " + settings.selectedOutputStableID.value();
        return true;
    };
    // Wraps the real reader, so the order is recorded and the connector picker is still filled.
    connections = [&](qint64 index) {
        order << "connectors";
        return deckLinkOutputConnections(index);
    };
    open();
    // Drops whatever opening the page recorded, so the list below holds the effects of the pick
    // alone.
    order.clear();

    pick(child<QComboBox>("outputPicker"), QStringLiteral("DeckLink Duo 2 — Blackmagic"));
    EXPECT_EQ(order, (QStringList{"stored bmd:1001", "re-engage bmd:1001", "connectors"}));
    EXPECT_TRUE(shown(child<QComboBox>("connectorPicker")));

    order.clear();
    pick(child<QComboBox>("connectorPicker"), QStringLiteral("HDMI"));
    // A new connector re-engages the same device. Nothing is recorded as stored because the lambda
    // above listens to the output setting and not to the connector's.
    EXPECT_EQ(order, QStringList{"re-engage bmd:1001"});
    EXPECT_EQ(settings.bmdOutputConnector.value(), 2);

    // The same output again changes nothing and keeps the loaded clip.
    order.clear();
    pick(child<QComboBox>("outputPicker"), QStringLiteral("DeckLink Duo 2 — Blackmagic"));
    EXPECT_TRUE(order.isEmpty()) << order.join(", ").toStdString();

    // A display: no connectors to read, and the SDI sections give way to the display's.
    pick(child<QComboBox>("outputPicker"), QStringLiteral("HDMI-1 — External Display"));
    // The missing "connectors" entry is part of the check: the reader must not be asked about a
    // display.
    EXPECT_EQ(order, (QStringList{"stored " + kMonitorID, "re-engage " + kMonitorID}));
    EXPECT_TRUE(panel->bmdConnectors().empty());
    EXPECT_TRUE(sectionShown("External display output"));
    EXPECT_FALSE(sectionShown("SDI device output"));
    EXPECT_FALSE(keyFillShown());

    // Before the main window installed its handler the choice is only stored.
    navigation.reEngageDeviceHandler = nullptr;
    pick(child<QComboBox>("outputPicker"), QStringLiteral("Kona 5 — AJA"));
    EXPECT_EQ(settings.selectedOutputStableID.value(), QStringLiteral("aja:Kona 5:0"));
}

// Here the setting changes without the picker, as when another part of the application moves the
// output. The connectors are checked with no event loop in between, so the page has to read them
// again while the change is being reported.
TEST_F(OutputPage, OutputMovedElsewhereRereadsTheConnectors) {
    machine({kKonaCard}, {deckLink(1 | 2)}, {});
    open();
    EXPECT_TRUE(panel->bmdConnectors().empty());
    settings.selectedOutputStableID.set(kDuoID);
    EXPECT_EQ(panel->bmdConnectors().size(), 2u);
    EXPECT_TRUE(keyFillShown());
}

// A format the reference cannot lock is held in an alert: neither the setting nor the picker moves
// until the operator answers. The last case, a rate of 0.0, covers a reference whose rate is not
// known.
TEST_F(OutputPage, FormatTheReferenceCannotLockWaitsForTheOperator) {
    machine({kKonaCard}, {}, {});
    settings.defaultOutputFormat.set(AJAOutputFormat::uhd2160p2997);
    const struct {
        double referenceFps;
        const char* family;
    } cases[] = {{59.94, "(59.94 fps family)"}, {25.0, "(25 fps family)"}, {0.0, "(unknown-rate family)"}};
    std::vector<double> asked;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        // The handler gets the rate of the chosen format and answers with a status and the
        // reference's rate; status 1 is the one that raises the alert. The handler of the last
        // case stays installed for the pick after the loop.
        navigation.referenceLockCheckHandler = [&, c](double fps) {
            asked.push_back(fps);
            return std::pair<int, double>(1, c.referenceFps);
        };
        open();
        QComboBox& format = child<QComboBox>("formatPicker");
        pick(format, QStringLiteral("1080p 23.98"));
        EXPECT_DOUBLE_EQ(asked.back(), 23.976);
        QMessageBox* alert = panel->freeRunConfirmation();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->text(), QStringLiteral("House sync can't lock this format"));
        EXPECT_TRUE(alert->informativeText().contains(QString::fromUtf8(c.family)))
            << alert->informativeText().toStdString();
        EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("but 1080p 23.98 runs")));
        EXPECT_EQ(settings.defaultOutputFormat.value(), AJAOutputFormat::uhd2160p2997);
        EXPECT_EQ(format.currentText(), QStringLiteral("UHD 2160p 29.97")) << "the picker stays on the stored format";

        QTest::mouseClick(alertButton(*alert, QStringLiteral("Cancel")), Qt::LeftButton);
        // The alert may go away only once events are processed, so the test waits for it instead
        // of checking right after the click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->freeRunConfirmation() == nullptr; }));
        EXPECT_EQ(settings.defaultOutputFormat.value(), AJAOutputFormat::uhd2160p2997) << "Cancel keeps it";
        EXPECT_EQ(format.currentText(), QStringLiteral("UHD 2160p 29.97"));
    }

    // This continues on the page left by the last case, still at UHD 29.97 after Cancel, so the
    // same pick raises the alert again and can now be confirmed.
    pick(child<QComboBox>("formatPicker"), QStringLiteral("1080p 23.98"));
    QMessageBox* alert = panel->freeRunConfirmation();
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alertButton(*alert, QStringLiteral("Use It — Free-Run")), Qt::LeftButton);
    EXPECT_EQ(settings.defaultOutputFormat.value(), AJAOutputFormat::hd1080p2398);
    EXPECT_EQ(child<QComboBox>("formatPicker").currentText(), QStringLiteral("1080p 23.98"));
}

// Every answer other than status 1 lets the format through: 0, -1 and no handler at all. A
// DeckLink is used because one case chooses an 8K format, which an AJA card's picker does not
// have.
TEST_F(OutputPage, FormatIsStoredAtOnceUnlessTheReferenceIsOfAnotherFamily) {
    machine({}, {deckLink(1)}, {});
    settings.selectedOutputStableID.set(kDuoID);
    const struct {
        const char* answer;
        std::optional<int> status;
        const char* chosen;
        AJAOutputFormat stored;
    } cases[] = {
        {"the reference can lock", 0, "1080p 50", AJAOutputFormat::hd1080p50},
        {"no answer", -1, "UHD 2160p 59.94", AJAOutputFormat::uhd2160p5994},
        {"no handler yet", std::nullopt, "8K 4320p 25 (quad SDI)", AJAOutputFormat::uhd4320p25},
    };
    int calls = 0;
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        navigation.referenceLockCheckHandler = nullptr;
        // A case without a status leaves the handler unset, so the page has to cope with a null
        // function. The 50.0 returned below has no effect, since the status does not hold the
        // format back.
        if (c.status)
            navigation.referenceLockCheckHandler = [&, status = *c.status](double) {
                ++calls;
                return std::pair<int, double>(status, 50.0);
            };
        pick(child<QComboBox>("formatPicker"), QString::fromUtf8(c.chosen));
        EXPECT_EQ(settings.defaultOutputFormat.value(), c.stored);
        EXPECT_EQ(panel->freeRunConfirmation(), nullptr);
    }
    // Three picks but two checks, as the last case had no handler to call.
    EXPECT_EQ(calls, 2);

    // The stored format again: no check and no alert.
    navigation.referenceLockCheckHandler = [&](double) {
        // This handler would hold any format back, so a count still at 2 shows that it was not
        // asked, and not merely that it agreed.
        ++calls;
        return std::pair<int, double>(1, 25.0);
    };
    pick(child<QComboBox>("formatPicker"), QStringLiteral("8K 4320p 25 (quad SDI)"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(panel->freeRunConfirmation(), nullptr);
}

// Keying support and the setting are independent. The badge and the toggle follow the device,
// while the keyer picker needs both: with keying but the setting off, the toggle is enabled and
// the keyer is not.
TEST_F(OutputPage, WithoutAKeyerTheBadgeDisablesKeyAndFillButKeepsItsSettings) {
    machine({}, {deckLink(1)}, {});
    settings.selectedOutputStableID.set(kDuoID);
    settings.keyFillEnabled.set(true);
    settings.keyFillExternal.set(false);
    navigation.setDeviceSupportsKeying(false);
    open();
    auto& badge = child<UnavailabilityBadge>("unavailabilityBadge");
    QCheckBox* toggle = &child<QCheckBox>("keyFillToggle");
    // In a button text Qt takes a single ampersand as the mark of a shortcut key, so a visible one
    // has to be doubled.
    EXPECT_EQ(toggle->text(), QStringLiteral("Output Key && Fill for clips with alpha")) << "shown with one ampersand";
    QComboBox& keyer = child<QComboBox>("keyerPicker");
    QLabel& footer = child<QLabel>("keyFillFooter");
    test::saveScreenshotIfAsked(*panel, QStringLiteral("output-panel-decklink"));

    const struct {
        bool keying;
        bool enabled;
        bool badgeShown, toggleEnabled, keyerEnabled;
        const char* footerStart;
    } cases[] = {
        {false, true, true, false, false, "The attached DeckLink"},
        {true, true, false, true, true, "When a loaded clip"},
        {true, false, false, true, false, "When a loaded clip"},
        {false, false, true, false, false, "The attached DeckLink"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "keying " << c.keying << ", enabled " << c.enabled);
        // Both values change while the page is open, and the widgets found before the loop are
        // reused, so the page has to update them in place.
        navigation.setDeviceSupportsKeying(c.keying);
        settings.keyFillEnabled.set(c.enabled);
        EXPECT_EQ(shown(badge), c.badgeShown);
        EXPECT_EQ(badge.text(), QStringLiteral("Not available on this device"));
        EXPECT_EQ(toggle->isEnabled(), c.toggleEnabled);
        EXPECT_EQ(toggle->isChecked(), c.enabled);
        EXPECT_EQ(keyer.isEnabled(), c.keyerEnabled);
        EXPECT_EQ(keyer.currentText(), QStringLiteral("Internal (composite over SDI input)"));
        EXPECT_TRUE(footer.text().startsWith(QString::fromUtf8(c.footerStart))) << footer.text().toStdString();
        EXPECT_EQ(settings.keyFillEnabled.value(), c.enabled) << "disabling changes no setting";
        EXPECT_FALSE(settings.keyFillExternal.value());
    }

    // With a keyer the controls write their settings.
    navigation.setDeviceSupportsKeying(true);
    // The last case left the setting off, so this click turns it on. It has to come before the
    // pick below, because the keyer picker is disabled until then.
    tick(toggle);
    EXPECT_TRUE(settings.keyFillEnabled.value());
    pick(keyer, QStringLiteral("External (Fill + Key on two SDI outputs)"));
    EXPECT_TRUE(settings.keyFillExternal.value());
}

// The chooser answers later, as a real dialog would: a click records a request, and the test
// decides when and with what to answer it. No value means cancelled and must leave the stored path
// alone.
TEST_F(OutputPage, IdleImageIsChosenThroughTheChooserAndCancellingKeepsIt) {
    machine({kKonaCard}, {}, {});
    settings.idleContent.set(AJAIdleContent::image);
    const QString elsewhere = QStringLiteral("/srv/show/logo.png");
    settings.idleImagePath.set(elsewhere);
    open();
    IdleContentRows& rows = idleRows();
    QPushButton* choose = byText<QPushButton>(QStringLiteral("Choose…"));
    EXPECT_EQ(rows.pathText(), elsewhere);

    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].title, QStringLiteral("Choose an idle image"));
    EXPECT_TRUE(chooser.requests[0].nameFilters.join(' ').contains(QStringLiteral("*.png")));
    chooser.answer(std::nullopt);
    EXPECT_EQ(settings.idleImagePath.value(), elsewhere) << "cancelled";

    QTest::mouseClick(choose, Qt::LeftButton);
    // Built from the real home folder so that the shortened form comes out as
    // "~/Pictures/idle.png" for whichever user runs the test.
    const QString inHome = QDir::homePath() + QStringLiteral("/Pictures/idle.png");
    chooser.answer(inHome);
    EXPECT_EQ(settings.idleImagePath.value(), inHome);
    EXPECT_EQ(rows.pathText(), QStringLiteral("~/Pictures/idle.png"));
    // The same label shows either the path or "No image selected", and its colour role tells them
    // apart: normal text for a path, placeholder for none.
    QLabel& path = *rows.findChild<QLabel*>(QStringLiteral("idleImagePath"));
    EXPECT_EQ(path.foregroundRole(), QPalette::WindowText);
    test::saveScreenshotIfAsked(*panel, QStringLiteral("output-panel-idle-image"));

    QPushButton* clear = byText<QPushButton>(QStringLiteral("Clear"));
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(settings.idleImagePath.value(), std::nullopt);
    EXPECT_EQ(rows.pathText(), QStringLiteral("No image selected"));
    EXPECT_EQ(path.foregroundRole(), QPalette::PlaceholderText);
    EXPECT_FALSE(shown(*clear));

    // The page closed while the dialog was open: the late answer stores nothing.
    QTest::mouseClick(choose, Qt::LeftButton);
    // Clear has already emptied the path, so if the answer still reached the setting, it would
    // show as a value in the check below.
    panel.reset();
    chooser.answer(inHome);
    EXPECT_EQ(settings.idleImagePath.value(), std::nullopt);
}

// Each control is tried in both directions: operating it has to write the setting, and changing
// the setting has to move the control without reopening the page.
TEST_F(OutputPage, ControlsWriteTheirSettingsAndFollowChangesMadeElsewhere) {
    machine({kKonaCard}, {}, {});
    // Both start at the opposite of what the clicks below should write, so a click that does
    // nothing cannot pass.
    settings.outputMode.set(AJAOutputMode::followSource);
    settings.preventSleep.set(false);
    open();
    QLabel& footer = child<QLabel>("modeFooter");
    EXPECT_TRUE(footer.text().startsWith(QStringLiteral("Follow Source:")));

    QTest::mouseClick(byText<QPushButton>(QStringLiteral("Fixed Output")), Qt::LeftButton);
    EXPECT_EQ(settings.outputMode.value(), AJAOutputMode::fixed);
    EXPECT_TRUE(footer.text().startsWith(QStringLiteral("Fixed Output:")));
    settings.outputMode.set(AJAOutputMode::followSource);
    EXPECT_TRUE(byText<QPushButton>(QStringLiteral("Follow Source"))->isChecked());
    EXPECT_FALSE(byText<QPushButton>(QStringLiteral("Fixed Output"))->isChecked());

    QCheckBox* sleep = byText<QCheckBox>(QStringLiteral("Prevent sleep and screensaver while ORVELO is open"));
    tick(sleep);
    EXPECT_TRUE(settings.preventSleep.value());
    settings.preventSleep.set(false);
    EXPECT_FALSE(sleep->isChecked());

    QComboBox& idle = idleRows().picker();
    pick(idle, QStringLiteral("Custom image / logo"));
    EXPECT_EQ(settings.idleContent.value(), AJAIdleContent::image);
    EXPECT_TRUE(shown(*byText<QPushButton>(QStringLiteral("Choose…"))));
    // The value named text belongs to the entry titled "ORVELO logo". The row for choosing an
    // image has to disappear with it.
    settings.idleContent.set(AJAIdleContent::text);
    EXPECT_EQ(idle.currentText(), QStringLiteral("ORVELO logo"));
    EXPECT_FALSE(shown(*byText<QPushButton>(QStringLiteral("Choose…"))));
}

// The row comparing this machine's output with its peer's goes right under "Output to", in
// the same section; without one the picker's row is followed by nothing.
TEST_F(OutputPage, PeerParityRowGoesRightUnderOutputTo) {
    // Looks the picker up on every call, so it works for both pages opened below. It relies on the
    // section's layout holding the form as its second item; a change to that structure breaks the
    // cast, not the page.
    const auto rowBelowPicker = [this]() -> QWidget* {
        auto& picker = child<QComboBox>("outputPicker");
        auto* form = qobject_cast<QFormLayout*>(picker.parentWidget()->layout()->itemAt(1)->layout());
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(&picker, &row, &role);
        // When the picker is in the last row there is nothing below it, which is the expected
        // result without a peer row.
        if (row + 1 >= form->rowCount()) return nullptr;
        QLayoutItem* below = form->itemAt(row + 1, QFormLayout::SpanningRole);
        return below ? below->widget() : nullptr;
    };
    open();
    EXPECT_EQ(rowBelowPicker(), nullptr);

    QWidget* givenParent = nullptr;
    // The page calls this with the parent for the new row. It has to be the widget that holds the
    // picker, so that the row lands in the same section and Qt deletes it with the page.
    open([&givenParent](QWidget* parent) {
        givenParent = parent;
        auto* row = new QLabel(QStringLiteral("peer row"), parent);
        row->setObjectName(QStringLiteral("peerRow"));
        return row;
    });
    auto& row = child<QLabel>("peerRow");
    EXPECT_EQ(rowBelowPicker(), &row);
    EXPECT_EQ(givenParent, child<QComboBox>("outputPicker").parentWidget());
    EXPECT_TRUE(shown(row));
}

}  // namespace
}  // namespace orvelo
