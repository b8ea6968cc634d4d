// The "Web countdown" section over the real page server, started and stopped by the real
// surface coordinator from the settings the section writes: the status row, the addresses
// (fetched with curl) and their copy buttons, a port another program holds, the port held in
// range at every commit, and the interface picker's rows.
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownSurfaceCoordinator.h"
#include "countdown/CountdownWebServer.h"
#include "settings/AppSettings.h"
#include "settingsui/CountdownWebSection.h"
#include "settingsui/StatusDot.h"

#include "../../remote/Screenshots.h"
#include "../../settings/SettingsTestStore.h"
#include "CountdownWebOSCWindow.h"
#include "FreeLoopbackPort.h"
#include "Patience.h"
#include "settingsui/CountdownOSCSection.h"
#include "ui/InterfaceScaling.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QToolButton>

namespace orvelo {
namespace {

using test::clickAt;
using test::rowTexts;
using test::typeInto;

// Runs the Web countdown section together with a real page server, so that a click or typed port
// goes from the section into the settings, from there through the coordinator to the server, and
// the server's state comes back as the section's status row and addresses. The fixture serves on
// the loopback address and the page is fetched with curl to show that a listed address answers.
// Server state is awaited, not assumed, because starting and stopping may take time. Two tests
// detach the server from the coordinator to change settings without moving it.
const QString kLoopback = QStringLiteral("127.0.0.1");

// The page at an address as curl gets it: the status code, then the body.
QByteArray fetch(const QString& url) {
    QProcess curl;
    // The -w option appends a line break and the status code to the body, so callers check the end
    // of the output. curl writes 000 there when it got no HTTP response at all.
    curl.start(QStringLiteral("curl"), {"-s", "--max-time", "5", "-w", "\n%{http_code}", url});
    // If curl has not finished in time the result is empty, which matches neither ending the tests
    // look for, so a hang cannot pass as served or as stopped.
    if (!curl.waitForFinished(test::kPatienceMs)) return {};
    return curl.readAllStandardOutput();
}

class CountdownWebSectionTest : public testing::Test {
protected:
    CountdownWebSectionTest() {
        // Chosen before the coordinator starts, so there is no moment at which it could start the
        // server on another interface.
        settings.countdownWebInterface.set(kLoopback);
        // The one link between settings and server: the coordinator calls this with the switch,
        // port and interface. Setting it to null, as some tests do, leaves the server as it is
        // while the settings go on changing.
        coordinator.surfaces().web = [this](bool enabled, quint16 port, const QString& interfaceIP) {
            server.setEnabled(enabled, port, interfaceIP);
        };
        coordinator.start();
        section->showInterfaces(LocalInterfaces::current());
    }
    // Cuts the link before the members are destroyed, so that nothing done during teardown reaches
    // the server through the callback.
    ~CountdownWebSectionTest() override { coordinator.surfaces().web = nullptr; }

    template <typename T>
    T* child(const char* name) const {
        return section->findChild<T*>(QLatin1String(name));
    }
    QLineEdit* portField() const { return child<QLineEdit>("webPortField"); }
    QWidget* statusRow() const { return child<QWidget>("webStatusRow"); }
    QString statusText() const { return child<QLabel>("webStatus")->text(); }
    // Labels that are hidden can remain as children of the section, so the list is limited to
    // those that would show. The copy buttons are filtered in the same way.
    QStringList addressLines() const {
        QStringList lines;
        for (const QLabel* line : section->findChildren<QLabel*>(QStringLiteral("webAddress")))
            if (line->isVisibleTo(section)) lines << line->text();
        return lines;
    }

    QList<QToolButton*> copyButtons() const {
        QList<QToolButton*> buttons;
        for (QToolButton* button : section->findChildren<QToolButton*>(QStringLiteral("copyAddress")))
            if (button->isVisibleTo(section)) buttons << button;
        return buttons;
    }

    // Serving at a free port on the loopback interface (which the fixture chose, so that no
    // test serves on the machine's network), switched on with the section's toggle.
    void serveOnLoopback() {
        ASSERT_TRUE(window.activated);
        port = test::freeLoopbackPort();
        // The port is stored before the switch is clicked, so the server's first start already
        // uses the free port.
        settings.countdownWebPort.set(port);
        child<QCheckBox>("webEnabled")->click();
        ASSERT_TRUE(settings.countdownWebEnabled.value());
        ASSERT_EQ(child<QComboBox>("webInterfacePicker")->currentData().toString(), kLoopback);
    }

    // The order of these members matters: each is built from ones above it and destroyed before
    // them, so the window and its section go before the server and settings they refer to.
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
    CountdownWebServer server{engine};
    CountdownSurfaceCoordinator coordinator{settings};
    // A plain pointer, because the window below becomes the section's parent and deletes it.
    CountdownWebSection* section = new CountdownWebSection(settings, server);
    test::SectionWindow window{section};
    quint16 port = 0;
};

TEST_F(CountdownWebSectionTest, ServingShowsTheAddressesThatAnswerAndStoppingRemovesTheRow) {
    EXPECT_FALSE(statusRow()->isVisibleTo(section)) << "off: no status row";
    serveOnLoopback();
    EXPECT_TRUE(statusRow()->isVisibleTo(section));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText() == "Serving"; }, test::kPatienceMs))
        << statusText().toStdString();
    EXPECT_TRUE(section->findChild<StatusDot*>()->isLive());
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    ASSERT_EQ(addressLines(), QStringList{address}) << "a chosen interface is listed alone";
    const QByteArray page = fetch(address);
    EXPECT_TRUE(page.endsWith("\n200")) << page.right(200).toStdString();
    EXPECT_TRUE(page.contains("<html")) << page.left(200).toStdString();

    // A second click turns serving off. The row has to vanish at once, while the server itself is
    // given time to stop.
    child<QCheckBox>("webEnabled")->click();
    EXPECT_FALSE(statusRow()->isVisibleTo(section));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.isRunning(); }, test::kPatienceMs));
    EXPECT_TRUE(fetch(address).endsWith("\n000")) << "nothing listens any more";
    // The picker and the port field sit in rows that are dimmed as a whole, so it is their parents
    // that are checked.
    EXPECT_FALSE(child<QWidget>("webInterfacePicker")->parentWidget()->isEnabled());
    EXPECT_FALSE(portField()->parentWidget()->isEnabled());
}

TEST_F(CountdownWebSectionTest, EachCopyButtonPutsExactlyItsLineOnTheClipboard) {
    serveOnLoopback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.isRunning(); }, test::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return addressLines().size() == 1; }, test::kPatienceMs));
    // With no interface chosen, one line per local address; the server is held on loopback.
    coordinator.surfaces().web = nullptr;
    // The section lists addresses from the settings, not from what the server is bound to, so this
    // change is enough to make it show one line per local address.
    settings.countdownWebInterface.set(QString());
    QStringList expected;
    for (const QString& address : CountdownWebServer::localIPAddresses())
        expected << QStringLiteral("http://%1:%2").arg(address).arg(port);
    EXPECT_EQ(addressLines(), expected);
    EXPECT_EQ(copyButtons().size(), expected.size());
    // Back to a single address, which leaves exactly one button to click.
    settings.countdownWebInterface.set(kLoopback);
    ASSERT_EQ(addressLines().size(), 1);
    ASSERT_EQ(copyButtons().size(), 1);
    QToolButton* copy = copyButtons().front();
    EXPECT_EQ(copy->toolTip(), "Copy address");
    // Known text goes in first, so a click that copied nothing would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    clickAt(copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:%1").arg(port));
}

TEST_F(CountdownWebSectionTest, APortAnotherProgramHoldsIsSaidInRed) {
    QTcpServer other;
    // Port 0 lets the system pick a free port, which this socket then holds on the same loopback
    // address the server uses.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    serveOnLoopback();
    // The server is already running on a good port, so this covers a running server being moved to
    // a taken port by way of the field.
    typeInto(portField(), QString::number(other.serverPort()));
    QTest::keyClick(portField(), Qt::Key_Return);
    const QString expected = QStringLiteral("Port %1 is already in use by another app.").arg(other.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText() == expected; }, test::kPatienceMs))
        << statusText().toStdString();
    auto* status = child<QLabel>("webStatus");
    // The failure is shown in the text colour as well as in the dot, and no address may remain,
    // since none of them would answer.
    EXPECT_EQ(status->palette().color(QPalette::WindowText), failureRed());
    EXPECT_FALSE(section->findChild<StatusDot*>()->isLive());
    EXPECT_EQ(section->findChild<StatusDot*>()->color(), failureRed());
    EXPECT_TRUE(addressLines().isEmpty());
}

TEST_F(CountdownWebSectionTest, ThePortIsHeldInRangeOnReturnAndOnLeavingTheField) {
    ASSERT_TRUE(window.activated);
    coordinator.surfaces().web = nullptr;  // no server: the ports need not be free
    settings.countdownWebEnabled.set(true);
    struct Case {
        const char* typed;
        qint64 stored;
    };
    // Both ways of committing run through the same cases, because Return and loss of focus must
    // apply the same limits.
    for (const bool byReturn : {true, false}) {
        // The port is held to 1024 to 65535: 99999 becomes 65535, 80 becomes 1024, and 8081 is
        // stored as typed.
        for (const Case& c : {Case{"99999", 65535}, Case{"80", 1024}, Case{"8081", 8081}}) {
            SCOPED_TRACE(std::string(c.typed) + (byReturn ? " then Return" : " then a click elsewhere"));
            // Starting from 8080, which is none of the expected results, means each case has to
            // change the setting to pass.
            settings.countdownWebPort.set(8080);
            typeInto(portField(), QString::fromLatin1(c.typed));
            if (byReturn) {
                QTest::keyClick(portField(), Qt::Key_Return);
            } else {
                // The empty area takes no focus from a click by itself; the dismisser installed by
                // the window ends the editing, and the commit follows from that.
                clickAt(window.blank);
                QTRY_VERIFY(!portField()->hasFocus());
            }
            EXPECT_EQ(settings.countdownWebPort.value(), c.stored);
            EXPECT_EQ(portField()->text(), QString::number(c.stored));
        }
    }
}

TEST_F(CountdownWebSectionTest, TheInterfacePickerKeepsAChosenInterfaceThatIsGone) {
    settings.countdownWebInterface.set(QString());
    // The interface list is handed in, so the expected rows do not depend on the machine running
    // the test.
    section->showInterfaces({{QUuid::createUuid(), "eth0", "192.168.1.4"}});
    auto* picker = child<QComboBox>("webInterfacePicker");
    const QString eth = LocalNetworkInterface::prettyName("eth0") + QString::fromUtf8(" — 192.168.1.4");
    EXPECT_EQ(rowTexts(picker), (QStringList{"All interfaces", eth}));
    EXPECT_EQ(picker->currentText(), "All interfaces");
    // This address belongs to no listed interface, so the picker adds a row for it instead of
    // showing a different choice from the one stored.
    settings.countdownWebInterface.set(QStringLiteral("10.1.1.1"));
    EXPECT_EQ(rowTexts(picker), (QStringList{"All interfaces", eth, "(disconnected interface)"}));
    EXPECT_EQ(picker->currentText(), "(disconnected interface)");
    test::choose(picker, eth);
    EXPECT_EQ(settings.countdownWebInterface.value(), "192.168.1.4");
    // The extra row exists just for the stored address that is gone, so picking a real interface
    // removes it.
    EXPECT_EQ(rowTexts(picker), (QStringList{"All interfaces", eth}));
}

// Both sections as the panel shows them, at both interface scales, serving and failing. With
// ORVELO_SCREENSHOT_DIR set (under Xvfb) it saves countdown-network-<state>-<scale>.png
// (serving, failing, and both sections off at 1.0).
TEST_F(CountdownWebSectionTest, Screenshots) {
    applyDarkAppearance(*qApp);
    auto* osc = new CountdownOSCSection(settings, {});
    // Index 1 puts the OSC section between the web section at 0 and the empty area, which moves
    // down.
    static_cast<QVBoxLayout*>(window.window.layout())->insertWidget(1, osc);
    osc->showInterfaces(LocalInterfaces::current());
    settings.oscEnabled.set(true);
    settings.oscHost.set(QStringLiteral("192.168.1.50"));
    settings.oscSourceAddress.set(QStringLiteral("10.0.0.9"));
    window.window.resize(560, 720);
    serveOnLoopback();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.isRunning(); }, test::kPatienceMs));
    for (const auto& [scale, name] : {std::pair{UIFontScale::x1, "1.0"}, std::pair{UIFontScale::x1_25, "1.25"}}) {
        appFontScale(&window.window, scale);
        test::saveScreenshotIfAsked(window.window, QStringLiteral("countdown-network-serving-%1").arg(name));
    }
    EXPECT_EQ(addressLines().size(), 1);

    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    // With the web countdown still on, storing a taken port makes the coordinator restart the
    // server there, and the failure appears as its last error.
    settings.countdownWebPort.set(other.serverPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.lastError().isEmpty(); }, test::kPatienceMs));
    for (const auto& [scale, name] : {std::pair{UIFontScale::x1, "1.0"}, std::pair{UIFontScale::x1_25, "1.25"}}) {
        appFontScale(&window.window, scale);
        test::saveScreenshotIfAsked(window.window, QStringLiteral("countdown-network-failing-%1").arg(name));
    }
    EXPECT_TRUE(addressLines().isEmpty());

    settings.countdownWebEnabled.set(false);
    settings.oscEnabled.set(false);
    // The loop above ended at 1.25, so the scale is set back before the picture of both sections
    // switched off.
    appFontScale(&window.window, UIFontScale::x1);
    test::saveScreenshotIfAsked(window.window, QStringLiteral("countdown-network-off-1.0"));
}

}  // namespace
}  // namespace orvelo
