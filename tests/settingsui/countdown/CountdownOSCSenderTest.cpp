// The countdown sender as the "OSC countdown" section sets it up, through the main window's
// own settings watch and publishing: a typed host reaches the sender only once the typing
// settles (or on Return), other changes at once; and the countdown set in the section
// arrives at liblo's oscdump.
#include "settingsui/CountdownOSCSection.h"

#include "../../mainwindow/control/ControlWorld.h"
#include "CountdownWebOSCWindow.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QProcess>
#include <QStandardPaths>
#include <QUdpSocket>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using Push = EngineConfigPushes::Push;
using test::typeInto;

class CountdownOSCSender : public testing::Test {
protected:
    CountdownOSCSender() {
        QObject::connect(&world.control->pushes(), &EngineConfigPushes::pushRan, [this](Push push) {
            if (push == Push::oscSenders) ++reconfigures;
        });
    }

    AppSettings& settings() { return world.transport.settings; }
    QLineEdit* field(const char* name) const { return section->findChild<QLineEdit*>(QLatin1String(name)); }
    QComboBox* picker(const char* name) const { return section->findChild<QComboBox*>(QLatin1String(name)); }
    // Lets the settings watch look at what the last keys or clicks changed.
    void lookNow() { world.transport.time.advance(0ms); }

    test::ControlWorld world;
    CountdownOSCSection* section =
        new CountdownOSCSection(world.transport.settings, [this] { world.control->pushes().commitOSCHost(); });
    test::SectionWindow window{section};
    int reconfigures = 0;
};

TEST_F(CountdownOSCSender, ATypedHostReachesTheSenderOnlyWhenTheTypingSettlesOrOnReturn) {
    ASSERT_TRUE(window.activated);
    QUdpSocket destination;
    ASSERT_TRUE(destination.bind(QHostAddress::LocalHost, 0));
    settings().oscEnabled.set(true);
    settings().oscHost.set(QString());
    settings().oscPort.set(destination.localPort());
    world.control->start();
    ASSERT_FALSE(world.timecodeSender.hasConnection());

    // A key every 0.3 s: each restarts the wait, so nothing half-typed is ever configured.
    QLineEdit* host = field("oscHostField");
    test::clickAt(host);
    for (const QChar key : QStringLiteral("127.0.0.1")) {
        QTest::keyClicks(host, QString(key));
        lookNow();
        world.transport.time.advance(300ms);
        ASSERT_EQ(reconfigures, 0) << "after " << settings().oscHost.value().toStdString();
        ASSERT_FALSE(world.timecodeSender.hasConnection());
    }
    EXPECT_EQ(settings().oscHost.value(), "127.0.0.1");
    world.transport.time.advance(199ms);
    EXPECT_EQ(reconfigures, 0);
    world.transport.time.advance(1ms);
    EXPECT_EQ(reconfigures, 1) << "0.5 s after the last key";
    EXPECT_TRUE(world.timecodeSender.hasConnection());

    // Return takes the host at once, keys not yet looked at included, and nothing follows.
    typeInto(host, QStringLiteral("localhost"));
    QTest::keyClick(host, Qt::Key_Return);
    EXPECT_EQ(reconfigures, 2);
    world.transport.time.advance(2s);
    EXPECT_EQ(reconfigures, 2);

    // Typed back to what the sender has: nothing to configure.
    typeInto(host, QStringLiteral("localhostx"));
    lookNow();
    QTest::keyClick(host, Qt::Key_Backspace);
    lookNow();
    world.transport.time.advance(2s);
    EXPECT_EQ(reconfigures, 2);

    // Any other sender setting goes at once, taking a host still settling with it.
    typeInto(host, QStringLiteral("127.0.0.1"));
    lookNow();
    typeInto(field("oscPortField"), QString::number(destination.localPort() + 1));
    QTest::keyClick(field("oscPortField"), Qt::Key_Return);
    lookNow();
    EXPECT_EQ(reconfigures, 3);
    world.transport.time.advance(2s);
    EXPECT_EQ(reconfigures, 3);
    section->findChild<QCheckBox*>(QStringLiteral("oscEnabled"))->click();
    lookNow();
    EXPECT_EQ(reconfigures, 4);
    EXPECT_FALSE(world.timecodeSender.hasConnection());
}

TEST_F(CountdownOSCSender, SettingsAppliedFromAProjectTakeASettlingHostAtOnce) {
    settings().oscEnabled.set(true);
    settings().oscHost.set(QStringLiteral("127.0.0.1"));
    settings().oscPort.set(9);
    world.control->start();
    settings().oscHost.set(QStringLiteral("127.0.0.2"));
    lookNow();
    world.control->reapplyForKeys({QStringLiteral("appSettings.osc.host")});
    world.transport.time.advance(2s);
    EXPECT_EQ(reconfigures, 0) << "the project's reapply configured it; the settle has nothing left";
}

// liblo's oscdump on a free port, one line per message.
class Oscdump {
public:
    Oscdump() {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        port_ = probe.localPort();
        probe.close();
        process_.start(QStringLiteral("oscdump"), {QStringLiteral("-L"), QString::number(port_)});
        started_ = process_.waitForStarted(test::kNetworkWaitMs) &&
                   QTest::qWaitFor(
                       [&] {
                           QUdpSocket taken;
                           return !taken.bind(QHostAddress::AnyIPv4, port_, QUdpSocket::DontShareAddress);
                       },
                       test::kNetworkWaitMs);
    }
    ~Oscdump() {
        process_.kill();
        process_.waitForFinished(test::kNetworkWaitMs);
    }
    bool started() const { return started_; }
    quint16 port() const { return port_; }
    bool waitForLine(const QByteArray& line) {
        return QTest::qWaitFor(
            [&] {
                output_ += process_.readAllStandardOutput();
                return output_.contains(line);
            },
            test::kNetworkWaitMs);
    }
    const QByteArray& output() const { return output_; }

private:
    QProcess process_;
    quint16 port_ = 0;
    bool started_ = false;
    QByteArray output_;
};

TEST_F(CountdownOSCSender, TheCountdownSetInTheSectionArrivesAtOscdump) {
    if (QStandardPaths::findExecutable(QStringLiteral("oscdump")).isEmpty())
        GTEST_SKIP() << "oscdump (liblo-tools) is not installed";
    ASSERT_TRUE(window.activated);
    Oscdump dump;
    ASSERT_TRUE(dump.started());
    const PlaylistItem row = test::clipRow(test::transportClip());  // 2 s at 25 fps
    world.transport.setRows({row});
    world.transport.activation->handleDoubleClick(0);
    world.control->start();

    section->findChild<QCheckBox*>(QStringLiteral("oscEnabled"))->click();
    typeInto(field("oscHostField"), QStringLiteral("127.0.0.1"));
    QTest::keyClick(field("oscHostField"), Qt::Key_Return);
    typeInto(field("oscPortField"), QString::number(dump.port()));
    QTest::keyClick(field("oscPortField"), Qt::Key_Return);
    typeInto(field("oscAddressField"), QStringLiteral("/show/left"));
    QTest::keyClick(field("oscAddressField"), Qt::Key_Return);
    test::choose(picker("oscFormatPicker"), QStringLiteral("MM:SS (00:00)"));
    test::choose(picker("oscSendRatePicker"), QStringLiteral("10 Hz"));
    lookNow();
    world.transport.time.advance(1s);
    EXPECT_TRUE(dump.waitForLine("/show/left s \"00:02\"")) << dump.output().toStdString();

    test::choose(picker("oscFormatPicker"), QStringLiteral("Frames left (12345)"));
    lookNow();
    world.transport.time.advance(1s);
    EXPECT_TRUE(dump.waitForLine("/show/left s \"50\"")) << dump.output().toStdString();
}

}  // namespace
}  // namespace orvelo
