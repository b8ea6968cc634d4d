/*
 * Runs a real receiver on loopback UDP and checks the commands, log entries and status it gives
 * back. Datagrams come from a test socket or from liblo's oscsend; the receiver's thread reads
 * them, and the commands reach a callback on the main thread, which stores them. Those deliveries
 * need the main event loop, so the tests wait with QTest::qWaitFor or qWait before they compare.
 * The fixture starts its tests with a listening receiver, while the status tests build their own
 * to follow configuration, failure, stopping and rebinding from the start.
 */
#include "DirectUdpSocket.h"
#include "OSCBytes.h"
#include "Patience.h"
#include "log/Log.h"
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCReceiver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Case = OSCCommand::Case;

using orvelo::test::kPatienceMs;

QString listeningOn(quint16 port) { return QStringLiteral("Listening on port %1").arg(port); }

// A receiver on a free loopback port that records its commands and where they ran.
class ReceiverOnLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before configure, so that no command can arrive without a callback in place. The
        // thread flag can only go from true to false: one call on a wrong thread stays visible
        // however many right ones follow.
        receiver.setOnCommand([this](const OSCCommand& command) {
            commands.push_back(command);
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            return OSCCommandOutcome::taken();
        });
        receiver.configure(true, port, QStringLiteral("orvelo"));
        // The port is bound after configure returns, so a test that sent at once could lose its
        // datagram.
        ASSERT_TRUE(QTest::qWaitFor([this] { return receiver.isListening(); }, kPatienceMs))
            << receiver.statusText().toStdString();
        EXPECT_EQ(receiver.statusText(), listeningOn(port));
    }

    void sendRaw(const QByteArray& datagram) {
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::LocalHost, port), datagram.size());
    }

    // Runs liblo's oscsend with the given address, types and values, and waits for it.
    void oscsend(const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("oscsend"),
                      QStringList{QStringLiteral("localhost"), QString::number(port)} + arguments);
        ASSERT_TRUE(process.waitForFinished(kPatienceMs))
            << "oscsend (liblo-tools, installed by scripts/bootstrap) did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Returns as soon as enough commands are there, with more perhaps still on their way; tests
    // that must rule out extras compare the whole list afterwards.
    bool waitForCommands(std::size_t count) {
        return QTest::qWaitFor([&] { return commands.size() >= count; }, kPatienceMs);
    }

    // Declared before the receiver, which writes to it, so that it is built first and destroyed
    // last.
    OSCLog log;
    OSCReceiver receiver{log, false};
    quint16 port = freeUdpPort();
    DirectUdpSocket sender;
    std::vector<OSCCommand> commands;
    bool onMainThread = true;
};

TEST_F(ReceiverOnLoopback, OscsendDrivesEachMatchedCommandOnceInOrderOnTheMainThread) {
    oscsend({QStringLiteral("/orvelo/play")});
    oscsend({QStringLiteral("/ORVELO/Loop"), QStringLiteral("i"), QStringLiteral("0")});
    oscsend({QStringLiteral("/orvelo/unknown")});
    oscsend({QStringLiteral("/orvelo/load/name"), QStringLiteral("s"), QStringLiteral("Intro")});
    oscsend({QStringLiteral("/orvelo/play"), QStringLiteral("F")});
    oscsend({QStringLiteral("/orvelo/goto/seconds"), QStringLiteral("d"), QStringLiteral("2.5")});
    oscsend({QStringLiteral("/orvelo/load/index"), QStringLiteral("f"), QStringLiteral("2.5")});
    // Seven messages give five commands: the unknown address and the play with a false argument
    // give none. Letter case in the address does not matter, the int 0 becomes a false flag, and
    // the float index 2.5 rounds away from zero to 3.
    ASSERT_TRUE(waitForCommands(5));
    QTest::qWait(100);  // nothing more may follow
    const std::vector<OSCCommand> expected{
        OSCCommand::plain(Case::play),
        OSCCommand::withFlag(Case::loop, false),
        OSCCommand::withText(Case::loadName, QStringLiteral("Intro")),
        OSCCommand::withNumber(Case::gotoSeconds, 2.5),
        OSCCommand::withInteger(Case::loadIndex, 3),
    };
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ReceiverOnLoopback, ABundleGivesItsMessagesInOrderLoggedWhileCapturing) {
    auto message = [](const char* address, std::int32_t value) {
        return OSCBytes().string(address).string(",i").int32(value);
    };
    // The values 1, 2 and 3 number the messages in the order they stand, the nested one last, so
    // an entry's argument text can be checked against its index.
    const OSCBytes bundle = OSCBytes()
                                .bundleHeader()
                                .element(message("/orvelo/play", 1))
                                .element(message("/orvelo/nothing", 2))
                                .element(OSCBytes().bundleHeader().element(message("/orvelo/jumptomark", 3)));
    log.setCapturing(true);
    sendRaw(bundle.data());
    ASSERT_TRUE(waitForCommands(2));
    // Two commands do not show that all three entries are in, so the log is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.entries().size() >= 3; }, kPatienceMs));
    EXPECT_EQ(commands, (std::vector{OSCCommand::plain(Case::play), OSCCommand::withInteger(Case::jumpToMark, 3)}));
    const std::vector<std::pair<QString, bool>> expectedEntries{{QStringLiteral("/orvelo/play"), true},
                                                                {QStringLiteral("/orvelo/nothing"), false},
                                                                {QStringLiteral("/orvelo/jumptomark"), true}};
    ASSERT_EQ(log.entries().size(), expectedEntries.size());
    for (std::size_t i = 0; i < expectedEntries.size(); ++i) {
        const OSCLogEntry& entry = log.entries()[i];
        EXPECT_EQ(entry.address, expectedEntries[i].first);
        EXPECT_EQ(entry.matched, expectedEntries[i].second);
        EXPECT_EQ(entry.args, QString::number(i + 1));
        EXPECT_EQ(entry.source, QStringLiteral("127.0.0.1:%1").arg(sender.localPort()));
    }

    log.setCapturing(false);
    sendRaw(bundle.data());
    ASSERT_TRUE(waitForCommands(4));
    // The two further commands show that the second bundle was handled, and the three entries are
    // still those of the first.
    EXPECT_EQ(log.entries().size(), 3u);
}

TEST_F(ReceiverOnLoopback, HostileDatagramsLeaveItAnsweringWithNothingDelivered) {
    const int deep = 3000;  // as deep as the largest datagram holds
    // The innermost message is a valid play, so it would appear as a command if the nesting bound
    // did not stop it. Each level adds 20 bytes, 16 of header and 4 of size, which makes 3000 × 20
    // + 16 = 60016 bytes and still fits in one datagram.
    OSCBytes nested = OSCBytes().string("/orvelo/play");
    for (int level = 0; level < deep; ++level) {
        nested = OSCBytes().bundleHeader().element(nested);
    }
    const auto play = [](const char* tags) { return OSCBytes().string("/orvelo/jump").string(tags); };
    // 65507 bytes is the largest UDP payload over IPv4: 65535 less 20 for the IP header and 8 for
    // the UDP header.
    const std::vector<QByteArray> hostile{
        nested.data(),
        play(",b").int32(std::numeric_limits<std::int32_t>::max()).data(),
        play(",b").int32(-4).data(),
        OSCBytes().bundleHeader().int32(std::numeric_limits<std::int32_t>::max()).data(),
        play(",d").float64(std::numeric_limits<double>::quiet_NaN()).data(),
        play(",f").float32(std::numeric_limits<float>::infinity()).data(),
        OSCBytes()
            .string("/orvelo/volume/adjust")
            .string(",d")
            .float64(-std::numeric_limits<double>::infinity())
            .data(),
        QByteArray(65507, '#'),
        QByteArray(65507, '\0'),
        QByteArray("garbage"),
    };
    log.setCapturing(true);
    for (const QByteArray& datagram : hostile) {
        sendRaw(datagram);
    }
    // Sent last, so its arrival shows that the receiver still reads after all the others; being
    // the only command, it also shows that none of them gave one.
    oscsend({QStringLiteral("/orvelo/pause")});
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(commands, std::vector{OSCCommand::plain(Case::pause)});
    // The three non-finite numbers are logged unmatched; the rest decode to nothing at all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.entries().size() >= 4; }, kPatienceMs));
    EXPECT_EQ(log.entries().size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(log.entries()[i].matched) << log.entries()[i].args.toStdString();
    }
}

// Bundles of many small commands meet the bound on how many wait; names of 60,000 bytes
// meet the bound on the memory they hold first.
TEST_F(ReceiverOnLoopback, AFloodWhileTheMainThreadIsBusyIsBoundedAndReportedOnce) {
    OSCBytes plays;
    plays.bundleHeader();
    for (int i = 0; i < 64; ++i) {
        plays.element(OSCBytes().string("/orvelo/play"));
    }
    const std::string longName(60000, 'n');
    const QByteArray largeName = OSCBytes().string("/orvelo/load/name").string(",s").string(longName).data();
    struct Flood {
        const char* what;
        QByteArray datagram;
        int datagrams;
        // Upper limit on the commands delivered after the flood, not an exact count: datagrams
        // that the socket loses lower it.
        std::size_t mostCommandsWaiting;
        // Between datagrams: the socket's buffer holds only a few large ones, so these come
        // slowly enough for a receiver thread on a loaded machine to read each before the next.
        unsigned long pauseUs;
    };
    // The first flood sends about four times the commands that may wait. In the second, a name of
    // 60000 characters takes 120000 bytes as UTF-16, so 400 of them come to 48 million bytes; the
    // limit is the number that fit in the byte bound, plus one.
    const Flood floods[] = {
        {"many small commands", plays.data(), 4 * OSCReceiver::kMaxPendingDeliveries / 64,
         static_cast<std::size_t>(OSCReceiver::kMaxPendingDeliveries), 100},
        {"large names", largeName, 400, OSCReceiver::kMaxPendingBytes / (longName.size() * sizeof(QChar)) + 1, 2000},
    };
    for (const Flood& flood : floods) {
        SCOPED_TRACE(flood.what);
        orvelo::log::Recorder recorder;
        commands.clear();
        // The main thread sends and does not return to its event loop meanwhile, as when it
        // is busy; the pauses let the receiver's thread keep up with the socket.
        for (int i = 0; i < flood.datagrams; ++i) {
            sendRaw(flood.datagram);
            QThread::usleep(i % 16 == 15 ? 5 * flood.pauseUs : flood.pauseUs);
        }
        QThread::msleep(200);
        // This wait is where the main thread runs its event loop again and the held commands come
        // in.
        ASSERT_TRUE(waitForCommands(1));
        // One line a second at most: the second flood's may wait for the first's second to end.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.linesTagged("[OSC-RX]").empty(); }, kPatienceMs));
        // Leaves time for the rest of the waiting commands and for a second log line, either of
        // which the checks below would otherwise miss.
        QTest::qWait(300);
        EXPECT_LE(commands.size(), flood.mostCommandsWaiting);
        const std::vector<std::string> lines = recorder.linesTagged("[OSC-RX]");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines.front().find("dropped"), std::string::npos) << lines.front();

        commands.clear();
        // The bound must open again once the waiting commands are delivered: a new command has to
        // get through.
        oscsend({QStringLiteral("/orvelo/pause")});
        ASSERT_TRUE(waitForCommands(1));
        EXPECT_EQ(commands.back(), OSCCommand::plain(Case::pause));
    }
}

TEST_F(ReceiverOnLoopback, APrefixChangeAppliesToTheNextMessageWithoutRebinding) {
    orvelo::log::Recorder recorder;
    // Port and enabled state stay the same and only the prefix differs. The status is checked
    // without any wait, and the recorder, created after the fixture's own start, must stay empty:
    // a new bind would write a line.
    receiver.configure(true, port, QStringLiteral("show/a"));
    EXPECT_EQ(receiver.statusText(), listeningOn(port));
    oscsend({QStringLiteral("/orvelo/play")});
    oscsend({QStringLiteral("/show/a/pause")});
    ASSERT_TRUE(waitForCommands(1));
    EXPECT_EQ(commands, std::vector{OSCCommand::plain(Case::pause)});
    EXPECT_TRUE(recorder.linesTagged("[OSC-RX]").empty());
}

TEST(OSCReceiverStatus, FollowsTheConfigurationKey) {
    OSCLog log;
    OSCReceiver receiver(log, false);
    struct Step {
        bool enabled;
        quint16 port;
        const char* key;
        const char* status;
    };
    // The steps run in order on one receiver. The key holds the enabled state and the port even
    // when nothing is bound, and port 0 is reported as invalid only while enabled.
    const std::vector<Step> steps{
        {false, 8017, "false|8017", "Off"},
        {false, 8017, "false|8017", "Off"},
        {true, 0, "true|0", "Invalid port"},
        {false, 0, "false|0", "Off"},
    };
    EXPECT_EQ(receiver.statusText(), QStringLiteral("Off"));
    EXPECT_TRUE(receiver.boundKey().isEmpty());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        receiver.configure(step.enabled, step.port, QStringLiteral("orvelo"));
        EXPECT_EQ(receiver.boundKey(), QString::fromLatin1(step.key));
        EXPECT_EQ(receiver.statusText(), QString::fromUtf8(step.status));
        EXPECT_FALSE(receiver.isListening());
    }
}

TEST(OSCReceiverStatus, ForcedOnListensWhenTheSettingIsOffAndSaysSo) {
    orvelo::log::Recorder recorder;
    OSCLog log;
    OSCReceiver receiver(log, true);
    const quint16 port = freeUdpPort();
    receiver.configure(false, port, QStringLiteral("orvelo"));
    // The key records true although the setting passed in is false, since it holds the state after
    // forcing.
    EXPECT_EQ(receiver.boundKey(), QStringLiteral("true|%1").arg(port));
    EXPECT_EQ(receiver.statusText(), QStringLiteral("Starting\u2026"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.isListening(); }, kPatienceMs));
    EXPECT_EQ(receiver.statusText(), listeningOn(port));
    const std::vector<std::string> lines = recorder.linesTagged("[OSC-RX]");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("BRENNASCOPE_OSCRX"), std::string::npos);
    EXPECT_EQ(lines[1], "[OSC-RX] listening on UDP port " + std::to_string(port));
}

TEST(OSCReceiverStatus, AnEmptyBrennascopeOscrxStillForcesItOn) {
    // Read once per process; no other case reads it (they choose forced or not themselves).
    qputenv("BRENNASCOPE_OSCRX", QByteArray());
    EXPECT_TRUE(OSCReceiver::forcedOn());
}

TEST(OSCReceiverStatus, ABusyPortFailsOnceAndBindsAgainAfterTheTerminationStop) {
    orvelo::log::Recorder recorder;
    OSCLog log;
    OSCReceiver receiver(log, false);
    auto holder = std::make_unique<DirectUdpSocket>();
    ASSERT_TRUE(holder->bind(QHostAddress::AnyIPv4, 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    const quint16 port = holder->localPort();

    receiver.configure(true, port, QStringLiteral("orvelo"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return receiver.statusText().startsWith(QStringLiteral("Failed: ")); }, kPatienceMs))
        << receiver.statusText().toStdString();
    // The text "Failed: " is 8 characters long, so a reason must follow it.
    EXPECT_GT(receiver.statusText().size(), 8);
    EXPECT_FALSE(receiver.isListening());
    holder.reset();
    // The port is free again, but the key is unchanged, so configure does not retry; a new prefix
    // is no reason to bind.
    receiver.configure(true, port, QStringLiteral("other"));
    QTest::qWait(100);
    EXPECT_TRUE(receiver.statusText().startsWith(QStringLiteral("Failed: ")));
    EXPECT_EQ(recorder.linesTagged("[OSC-RX]").size(), 1u);
    EXPECT_NE(recorder.linesTagged("[OSC-RX]")[0].find("[OSC-RX] listener failed: "), std::string::npos);

    // Stopping clears the key, which is what lets the same port and setting bind again in the next
    // configure.
    receiver.stop();
    EXPECT_EQ(receiver.statusText(), QStringLiteral("Off"));
    EXPECT_TRUE(receiver.boundKey().isEmpty());
    receiver.configure(true, port, QStringLiteral("orvelo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.isListening(); }, kPatienceMs))
        << receiver.statusText().toStdString();
    EXPECT_EQ(receiver.statusText(), listeningOn(port));
}

TEST(OSCReceiverStatus, ARebindReportsOnlyTheNewListenersState) {
    OSCLog log;
    OSCReceiver receiver(log, false);
    std::vector<QString> seen;
    QObject::connect(&receiver, &OSCReceiver::statusChanged, [&] { seen.push_back(receiver.statusText()); });
    const quint16 first = freeUdpPort();
    DirectUdpSocket holdFirst;  // so that the system picks another port for the second
    holdFirst.bind(QHostAddress::LocalHost, first);
    const quint16 second = freeUdpPort();
    holdFirst.close();
    receiver.configure(true, first, QString());
    receiver.configure(true, second, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.isListening(); }, kPatienceMs));
    // Gives a late report from the first listener time to appear in the list. The starting text
    // stands there once because it does not change at the second configure.
    QTest::qWait(50);
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("Starting\u2026"), listeningOn(second)}));
}

}  // namespace
