// The "API" settings page on its own settings store, with a real OSC receiver on a loopback
// port, an LTC receiver capturing from scripted devices and fake audio device lists. With
// ORVELO_SCREENSHOT_DIR set it saves api-panel.png (see scripts/screenshot-settingsui).

#include "DirectUdpSocket.h"
#include "PageTestActions.h"
#include "Patience.h"
#include "ReceiverWorld.h"
#include "Screenshots.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"
#include "settingsui/HelpPanel.h"
#include "settingsui/OSCLogView.h"
#include "settingsui/OSCLogWindowController.h"
#include "settingsui/OSCSettingsPanel.h"
#include "settingsui/SettingsView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::byText;
using test::kStereoInput;
using test::ReceiverWorld;

// The fixture adds a device with this identifier, and the picker test expects the same value in
// the settings once Desk is chosen.
const QString kDesk = QStringLiteral("scripted:Desk");

// Collects the labels in order, so one comparison also catches missing, extra or misplaced
// entries.
QStringList entryLabels(const QComboBox& picker) {
    QStringList labels;
    for (int index = 0; index < picker.count(); ++index) labels << picker.itemText(index);
    return labels;
}

// A test first puts the settings into the state it needs, then calls open(), which builds the page
// on them. From there it acts through widgets or settings and checks the other side, along with
// the receivers and the log. The helpers that look up widgets use the page, so they need open()
// first.
class APISettingsPanel : public ::testing::Test {
protected:
    APISettingsPanel() {
        world.devices.inputs.append({kDesk, QStringLiteral("Desk"), 8});
        // The body runs after all members are initialised, so the port already has its value
        // although it is declared further down. Storing it makes the page configure the receiver
        // with this test's own free port.
        world.settings.oscRxPort.set(port);
    }

    OSCSettingsPanel& open() {
        panel = std::make_unique<OSCSettingsPanel>(world.settings, navigation, services);
        panel->resize(640, 900);
        panel->show();
        // Focus and visibility checks depend on a window that is really on screen, so the page is
        // returned only after the wait for that.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        return *panel;
    }

    template <typename Widget>
    Widget& child(const char* name) {
        return test::namedChild<Widget>(*panel, name);
    }

    // The match is dereferenced at once, so the text must be exactly that of an existing widget.
    // Labels such as "Open Microphone Privacy Settings…" hold non-ASCII characters, hence the
    // UTF-8 decoding.
    QCheckBox& toggle(const char* text) { return *byText<QCheckBox>(*panel, QString::fromUtf8(text)); }
    QPushButton& button(const char* text) { return *byText<QPushButton>(*panel, QString::fromUtf8(text)); }
    bool shown(const char* labelText) {
        QLabel* label = byText<QLabel>(*panel, QString::fromUtf8(labelText));
        // Asks whether the label would be visible with the page shown, so a section hidden by its
        // toggle counts as not shown. A label that doesn't exist gives false too.
        return label && label->isVisibleTo(panel.get());
    }

    void oscsend(const QString& address) {
        QProcess process;
        process.start(QStringLiteral("oscsend"), {QStringLiteral("localhost"), QString::number(port), address});
        ASSERT_TRUE(process.waitForFinished(test::kPatienceMs)) << "oscsend (liblo-tools) did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    ReceiverWorld world;
    quint16 port = freeUdpPort();
    OSCLog log;
    OSCReceiver receiver{log, false};
    OSCLogWindowController logWindow{log};
    SettingsNavigation navigation;
    // Bundles the OSC receiver, the LTC receiver and the log window, so it has to be declared
    // after all three.
    RemoteControlServices services{receiver, world.receiver, logWindow};
    // Declared after everything the page is built on, so the page is destroyed first, while its
    // settings, navigation and services still exist.
    std::unique_ptr<OSCSettingsPanel> panel;

    // The Settings window with this page and the Help tab.
    SettingsPanels apiPanel() {
        SettingsPanels panels;
        // These functions capture the fixture and are called when a page is made, so the fixture
        // has to outlive the view that receives them.
        panels.add(SettingsTab::osc, [this](QWidget* parent) {
            return new OSCSettingsPanel(world.settings, navigation, services, parent);
        });
        panels.add(SettingsTab::help, [this](QWidget* parent) { return new HelpPanel({navigation}, parent); });
        return panels;
    }
};

TEST_F(APISettingsPanel, RemoteControlToggleShowsItsSectionsAndDrivesTheReceiver) {
    open();
    EXPECT_TRUE(
        shown("Receive OSC over UDP to drive playback, the playlist, trim, and jumps remotely — every keyboard "
              "action, plus load-by-name and jump-to-time."));
    EXPECT_FALSE(button("Show Logs").isVisibleTo(panel.get()));
    EXPECT_FALSE(child<QLineEdit>("portField").isVisibleTo(panel.get()));
    EXPECT_EQ(receiver.statusText(), QStringLiteral("Off")) << "the first appearance configures nothing";

    toggle("Enable OSC remote control").click();
    EXPECT_TRUE(world.settings.oscRxEnabled.value());
    for (const char* name : {"Documentation", "Show Logs", "Refresh interfaces"})
        EXPECT_TRUE(button(name).isVisibleTo(panel.get())) << name;
    EXPECT_TRUE(child<QLineEdit>("portField").isVisibleTo(panel.get()));
    // The settings change at the click, but the receiver may take a moment to open its port, so
    // this is waited for before the status texts are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.isListening(); }, test::kPatienceMs))
        << receiver.statusText().toStdString();
    EXPECT_EQ(child<QLabel>("receiverStatus").text(), QStringLiteral("Listening on port %1").arg(port));
    EXPECT_EQ(child<QLabel>("receiverStatus").palette().color(QPalette::WindowText), QColor(48, 209, 88));
    // The address depends on the machine running the test, so it is taken from the page instead of
    // being written out.
    EXPECT_EQ(child<QLabel>("sendTo").text(), QStringLiteral("Send OSC to %1:%2").arg(panel->targetIP()).arg(port));
    EXPECT_EQ(child<QLabel>("prefixHint").text(),
              QStringLiteral("Commands look like /orvelo/play. Clear the field for flat addresses (/play)."));
    EXPECT_EQ(child<QComboBox>("interfacePicker").itemText(0), QStringLiteral("All interfaces"));
    EXPECT_EQ(child<QComboBox>("interfacePicker").toolTip(),
              QStringLiteral("Which of this computer's addresses you'll point your controller at. The listener binds "
                             "all interfaces; this only picks the address shown below."));

    // The second click turns remote control off again: the section disappears at once, while the
    // closing of the port is waited for.
    toggle("Enable OSC remote control").click();
    EXPECT_FALSE(button("Show Logs").isVisibleTo(panel.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.isListening(); }, test::kPatienceMs));
}

TEST_F(APISettingsPanel, PortFieldsCommitOnReturnOrFocusLossAndShowTheStoredPortAfter) {
    world.settings.oscRxEnabled.set(true);
    world.settings.oscStatusEnabled.set(true);
    open();
    QLineEdit& field = child<QLineEdit>("portField");
    EXPECT_EQ(field.text(), QString::number(port));
    // The rows build on one another. The first two store 8018 and then 9000, and each later entry
    // is refused, so 9000 stays stored. Sorting or removing rows changes what the others expect.
    const struct {
        const char* typed;
        qint64 stored;
    } cases[] = {{" 8018 ", 8018}, {"+9000", 9000}, {"0", 9000}, {"-1", 9000},
                 {"65536", 9000},  {"80a", 9000},   {"", 9000}};
    for (const auto& [typed, stored] : cases) {
        field.setFocus();
        field.selectAll();
        QTest::keyClicks(&field, QString::fromLatin1(typed));
        // In the empty row no key is pressed, so the field still shows the stored port and there
        // is no difference to check.
        if (*typed) {
            EXPECT_NE(field.text(), QString::number(stored)) << "typing alone commits nothing";
        }
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(world.settings.oscRxPort.value(), stored) << typed;
        // After Return the field shows the stored number and not the typed text: "+9000" turns
        // into "9000", and a refused "65536" goes back to "9000".
        EXPECT_EQ(field.text(), QString::number(stored)) << typed;
    }

    QLineEdit& statusField = child<QLineEdit>("statusPortField");
    EXPECT_EQ(statusField.text(), QStringLiteral("9017"));
    statusField.setFocus();
    statusField.selectAll();
    QTest::keyClicks(&statusField, QStringLiteral("9100"));
    EXPECT_EQ(world.settings.oscStatusPort.value(), 9017);
    // Moving the focus to another field is the only trigger here, as Return isn't pressed.
    child<QLineEdit>("hostField").setFocus();
    EXPECT_EQ(world.settings.oscStatusPort.value(), 9100) << "leaving the field commits";
}

TEST_F(APISettingsPanel, EveryPrefixKeystrokeReconfiguresTheReceiver) {
    world.settings.oscRxEnabled.set(true);
    open();
    // Opening the page configures nothing, so the receiver is still off although the setting is
    // on. Switching the toggle off and on again makes the page configure it.
    toggle("Enable OSC remote control").click();
    toggle("Enable OSC remote control").click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.isListening(); }, test::kPatienceMs));
    QLineEdit& prefix = child<QLineEdit>("prefixField");
    prefix.selectAll();
    // Return isn't pressed and the focus doesn't move, so the setting and the hint below must
    // follow from the keystrokes alone. The selected old prefix is replaced by the first of them.
    QTest::keyClicks(&prefix, QStringLiteral("Sh"));
    EXPECT_EQ(world.settings.oscRxPrefix.value(), QStringLiteral("Sh"));
    EXPECT_EQ(child<QLabel>("prefixHint").text(),
              QStringLiteral("Commands look like /Sh/play. Clear the field for flat addresses (/play)."));

    // The log takes entries only while its window captures, so the window is opened before the
    // message is sent.
    button("Show Logs").click();
    ASSERT_NE(logWindow.window(), nullptr);
    EXPECT_TRUE(logWindow.window()->isVisible());
    EXPECT_TRUE(log.capturing());
    oscsend(QStringLiteral("/Sh/play"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.entries().empty(); }, test::kPatienceMs));
    EXPECT_TRUE(log.entries().back().matched) << "the receiver took the new prefix";
    logWindow.window()->close();
}

TEST_F(APISettingsPanel, DocumentationAsksForTheHelpSubTabBeforeTheTab) {
    world.settings.oscRxEnabled.set(true);
    // Heard before the view hears them, which clears both requests.
    QStringList order;
    // Qt calls slots in the order they were connected, so these two must be connected before the
    // view is made.
    QObject::connect(&navigation, &SettingsNavigation::requestedHelpSubTabChanged, [&] { order << "sub-tab"; });
    QObject::connect(&navigation, &SettingsNavigation::requestedTabChanged, [&] { order << "tab"; });
    SettingsView view(navigation, world.settings, apiPanel());
    view.show();
    view.select(SettingsTab::osc);
    ASSERT_NE(qobject_cast<OSCSettingsPanel*>(view.page()), nullptr);
    byText<QPushButton>(*view.page(), QStringLiteral("Documentation"))->click();
    // Only the first two entries are compared, since clearing the requests can raise the same
    // signals again.
    EXPECT_EQ(order.mid(0, 2), (QStringList{"sub-tab", "tab"}));
    EXPECT_EQ(view.selection(), SettingsTab::help);
    // The page is read anew, because the view has switched tabs since the click.
    auto* help = qobject_cast<HelpPanel*>(view.page());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return help->subTab() == HelpSubTab::api; })) << "Help opens on its API page";
    // A request is used up once it has been followed, so it can't send the user to the same page
    // again later.
    EXPECT_EQ(navigation.requestedHelpSubTab(), std::nullopt);
}

TEST_F(APISettingsPanel, LtcPickersFollowTheDevicesAndKeepADisconnectedChoice) {
    world.settings.tcControlEnabled.set(true);
    open();
    QComboBox& input = child<QComboBox>("inputPicker");
    QComboBox& channel = child<QComboBox>("channelPicker");
    // "Stereo In" comes with the test world, and "Desk" is added by the fixture. With "None"
    // chosen there are no channels to pick from, so the channel picker is hidden.
    EXPECT_EQ(entryLabels(input), (QStringList{"None", "Stereo In", "Desk"}));
    EXPECT_EQ(
        input.toolTip(),
        QStringLiteral("Audio input carrying the LTC signal — independent of the system's default input device."));
    EXPECT_FALSE(channel.isVisibleTo(panel.get()));

    input.setCurrentIndex(2);
    EXPECT_EQ(world.settings.ltcInputDeviceUID.value(), kDesk);
    EXPECT_TRUE(channel.isVisibleTo(panel.get()));
    // "Auto (loudest)" plus the 8 inputs of Desk make 9 entries, so index 8 is "Input 8".
    EXPECT_EQ(channel.count(), 9);
    EXPECT_EQ(channel.itemText(8), QStringLiteral("Input 8"));
    // Channel 12 is more than Desk has, but as the stored choice it gets an entry of its own: 9 +
    // 1 = 10. Channels 9 to 11 aren't filled in.
    world.settings.ltcInputChannel.set(12);
    EXPECT_EQ(channel.currentText(), QStringLiteral("Input 12"));
    EXPECT_EQ(channel.count(), 10);

    // The channel count of a device that isn't there is unknown, so two inputs are offered. The
    // stored channel 12 is kept after them, and the choice survives until the device returns.
    world.settings.ltcInputDeviceUID.set(QStringLiteral("scripted:Gone"));
    EXPECT_EQ(input.currentText(), QStringLiteral("(disconnected device)"));
    EXPECT_EQ(entryLabels(channel), (QStringList{"Auto (loudest)", "Input 1", "Input 2", "Input 12"}));

    // The list changes without any notice to the page, so the new device shows up through the
    // refresh button.
    world.devices.inputs.append({QStringLiteral("scripted:Late"), QStringLiteral("Late"), 2});
    button("Refresh interfaces").click();
    EXPECT_TRUE(entryLabels(input).contains(QStringLiteral("Late"))) << "the audio inputs are reloaded too";

    // "None" is stored as an empty identifier, and everything that needs a chosen input is hidden
    // with it.
    input.setCurrentIndex(0);
    EXPECT_TRUE(world.settings.ltcInputDeviceUID.value().isEmpty());
    EXPECT_FALSE(channel.isVisibleTo(panel.get()));
    EXPECT_FALSE(child<QLabel>("ltcStatus").isVisibleTo(panel.get()));
    EXPECT_FALSE(button("Open Microphone Privacy Settings…").isVisibleTo(panel.get()));
}

TEST_F(APISettingsPanel, LtcStatusShowsTheRateWhileReceivingAndTheLevelWithoutSignal) {
    world.settings.oscRxEnabled.set(true);
    world.settings.oscStatusEnabled.set(true);
    open();
    world.listenTo(kStereoInput);
    world.playLtc(test::encodeLtc({25, false}, 48000, {10, 23, 59, 0}, 13));
    QLabel& timecode = child<QLabel>("ltcTimecode");
    QLabel& status = child<QLabel>("ltcStatus");
    // Compared with the receiver's own text, so the test checks that the page shows it and not
    // which frame was decoded last.
    EXPECT_EQ(timecode.text(), world.receiver.timecodeText());
    EXPECT_EQ(timecode.palette().color(QPalette::WindowText), QColor(48, 209, 88));
    EXPECT_EQ(status.text(), QStringLiteral("25 fps"));
    EXPECT_FALSE(button("Open Microphone Privacy Settings…").isVisibleTo(panel.get()));
    EXPECT_TRUE(
        shown("Right-click a clip to set its trigger timecode — the clip starts when the incoming LTC "
              "reaches it."));
    test::saveScreenshotIfAsked(*panel, QStringLiteral("api-panel"));

    // Silence ends the reception, so the same status label must change from the frame rate to the
    // receiver's status with the level added.
    world.play(std::vector<float>(48000 * 2, 0.0f), 2);
    EXPECT_EQ(status.text(), world.receiver.statusText() + panel->ltcLevelSuffix());
    EXPECT_TRUE(status.text().endsWith(QStringLiteral(" · no audio"))) << status.text().toStdString();
}

}  // namespace
}  // namespace orvelo
