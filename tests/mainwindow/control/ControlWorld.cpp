/*
 * Builds the control side that the tests drive and feeds it OSC messages over loopback UDP. The
 * constructor first turns receiving on in the settings, then hands WindowControl hooks that only
 * append to hookCalls; starting the control is left to the test. Both ways of sending note the
 * length of the incoming log beforehand, wait until it has grown, and then settle the main loop
 * and the transport, so a test can check the results as soon as they return.
 */
#include "ControlWorld.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace orvelo::test {

namespace {

// Binding to port 0 lets the system choose a free port. The probe closes on return, which releases
// the port for the receiver to bind.
quint16 freeLoopbackUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

}  // namespace

ControlWorld::ControlWorld(int syncInstance) : receivePort(freeLoopbackUdpPort()) {
    transport.settings.oscRxEnabled.set(true);
    transport.settings.oscRxPort.set(receivePort);
    transport.settings.oscRxPrefix.set(QStringLiteral("orvelo"));
    // The hooks keep this world's address and the bare name pointer, so the world must stay where
    // it was built and the names must be string literals.
    const auto record = [this](const char* name) { return [this, name] { hookCalls.push_back(QLatin1String(name)); }; };
    const auto recordNumber = [this](const char* name) {
        return [this, name](double value) {
            // An offset of 2.5, say, is recorded as "jumpByOffset(2.5)".
            hookCalls.push_back(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(value));
        };
    };
    WindowCommandHooks hooks;
    hooks.jumpToStart = record("jumpToStart");
    hooks.jumpToEnd = record("jumpToEnd");
    hooks.setInAtPlayhead = record("setInAtPlayhead");
    hooks.setOutAtPlayhead = record("setOutAtPlayhead");
    hooks.clearTrim = record("clearTrim");
    hooks.toggleLoop = record("toggleLoop");
    hooks.selectNextInPlaylist = record("selectNextInPlaylist");
    hooks.selectPreviousInPlaylist = record("selectPreviousInPlaylist");
    hooks.jumpToRemaining = recordNumber("jumpToRemaining");
    hooks.jumpByOffset = recordNumber("jumpByOffset");
    hooks.applyClipGain = recordNumber("applyClipGain");
    // A call without a value is recorded as the bare name, which keeps it apart from an explicit
    // "setAllChannelsMuted(false)".
    hooks.setAllChannelsMuted = [this](std::optional<bool> muted) {
        hookCalls.push_back(muted ? QStringLiteral("setAllChannelsMuted(%1)").arg(*muted ? "true" : "false")
                                  : QStringLiteral("setAllChannelsMuted"));
    };
    TransportWorld& t = transport;
    control = std::make_unique<WindowControl>(WindowControlServices{
        t.context(),
        *t.controllers,
        std::move(hooks),
        EngineConfigHooks{},
        oscReceiver,
        timecodeSender,
        statusSender,
        ltcReceiver,
        countdown,
        syncInstance,
    });
}

ControlWorld::~ControlWorld() { control.reset(); }

void ControlWorld::settle() {
    // A queued call may queue another, so one pass is not enough. The last pass, after the
    // transport has settled, runs what that left on the main thread.
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    transport.settle();
    QCoreApplication::processEvents();
}

void ControlWorld::oscsend(const QStringList& addressAndArguments) {
    QStringList arguments{QStringLiteral("localhost"), QString::number(receivePort),
                          QStringLiteral("/orvelo") + addressAndArguments.first()};
    arguments += addressAndArguments.mid(1);
    // Has to be read before the process starts; a message logged before the count was taken would
    // leave the wait below without a new entry to see.
    const qsizetype before = oscLog.entries().size();
    QProcess process;
    process.start(QStringLiteral("oscsend"), arguments);
    ASSERT_TRUE(process.waitForFinished(kNetworkWaitMs)) << "oscsend (liblo-tools) did not run";
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    settleAfterEntry(before);
}

void ControlWorld::sendDatagram(const QByteArray& datagram) {
    const qsizetype before = oscLog.entries().size();
    QUdpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    ASSERT_EQ(socket.writeDatagram(datagram, QHostAddress::LocalHost, receivePort), datagram.size())
        << socket.errorString().toStdString();
    settleAfterEntry(before);
}

void ControlWorld::settleAfterEntry(qsizetype before) {
    // The receiver records each message once the main thread has run its command.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return static_cast<qsizetype>(oscLog.entries().size()) > before; }, kNetworkWaitMs));
    settle();
}

}  // namespace orvelo::test
