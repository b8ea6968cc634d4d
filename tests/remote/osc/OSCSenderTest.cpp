/*
 * Sends real UDP from the OSC sender and checks what arrives and what the log says. Two kinds of
 * receiver stand at the other end on loopback: a Qt socket that collects datagrams, and liblo's
 * oscdump, whose raw output is compared byte for byte with the encoder's result. A literal address
 * is taken up inside configure, while a name is looked up afterwards through the event loop, so
 * tests with names wait or send repeatedly. Where log lines are checked, the recorder is created
 * before the sender.
 */
#include "DirectUdpSocket.h"
#include "Patience.h"
#include "log/Log.h"
#include "remote/osc/OSCEncode.h"
#include "remote/osc/OSCSender.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using orvelo::test::kPatienceMs;

std::vector<std::string> oscLines(const orvelo::log::Recorder& recorder) { return recorder.linesTagged("[OSC]"); }

// A loopback socket that collects what reaches one port.
struct Listener {
    // Port 0 takes any free port, which port() then gives. EXPECT is used because the ASSERT
    // macros return from their function in a way that a constructor does not allow.
    Listener() { EXPECT_TRUE(socket.bind(QHostAddress::LocalHost, 0)); }
    quint16 port() const { return socket.localPort(); }
    // What arrived within the patience; fewer than `atLeast` is the caller's to judge.
    std::vector<QByteArray> received(std::size_t atLeast) {
        static_cast<void>(QTest::qWaitFor(
            [&] {
                // Takes everything that is queued, with a buffer of each datagram's own size so
                // that none is cut. The list is kept between calls, so the count asked for is the
                // total since the start.
                while (socket.hasPendingDatagrams()) {
                    QByteArray datagram(socket.pendingDatagramSize(), '\0');
                    socket.readDatagram(datagram.data(), datagram.size(), &lastSender);
                    datagrams.push_back(datagram);
                }
                return datagrams.size() >= atLeast;
            },
            atLeast == 0 ? 200 : kPatienceMs));
        return datagrams;
    }
    DirectUdpSocket socket;
    QHostAddress lastSender;
    std::vector<QByteArray> datagrams;
};

TEST(OSCSenderConfigure, RebuildsOnlyWhenTheDestinationOrInterfaceChanges) {
    orvelo::log::Recorder recorder;
    OSCSender sender;
    EXPECT_FALSE(sender.hasConnection());
    struct Step {
        const char* host;
        quint16 port;
        const char* source;
        std::vector<std::string> lines;
    };
    // The steps build on one another. A repeated configuration writes nothing; a changed one
    // cancels the old connection first, and the cancel line names the interface that connection
    // had, not the new one. An empty host or port 0 only cancels, and writes nothing when there
    // was no connection.
    const std::vector<Step> steps{
        {"127.0.0.1", 9000, "", {"[OSC] connection ready → 127.0.0.1:9000 (interface: auto)"}},
        {"127.0.0.1", 9000, "", {}},
        {"127.0.0.1",
         9000,
         "127.0.0.1",
         {"[OSC] connection cancelled (interface: auto)",
          "[OSC] connection ready → 127.0.0.1:9000 (interface: 127.0.0.1)"}},
        {"", 9000, "127.0.0.1", {"[OSC] connection cancelled (interface: 127.0.0.1)"}},
        {"127.0.0.1", 9000, "127.0.0.1", {"[OSC] connection ready → 127.0.0.1:9000 (interface: 127.0.0.1)"}},
        {"127.0.0.1", 0, "", {"[OSC] connection cancelled (interface: 127.0.0.1)"}},
        {"127.0.0.1", 0, "", {}},
        {"::1", 9001, "", {"[OSC] connection ready → ::1:9001 (interface: auto)"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.host) + ":" + std::to_string(step.port) + " from " + step.source);
        recorder.clear();
        sender.configure(QString::fromLatin1(step.host), step.port, QString::fromLatin1(step.source));
        EXPECT_EQ(oscLines(recorder), step.lines);
        EXPECT_EQ(sender.hasConnection(), step.port != 0 && *step.host != '\0');
    }
}

TEST(OSCSenderConfigure, AnAddressThisMachineDoesNotOwnFailsOnceAndSendsAreLost) {
    orvelo::log::Recorder recorder;
    OSCSender sender;
    Listener listener;
    // 192.0.2.0/24 is reserved for documentation: no machine owns it.
    sender.configure(QStringLiteral("127.0.0.1"), listener.port(), QStringLiteral("192.0.2.20"));
    // The same configuration again must neither retry nor log a second failure.
    sender.configure(QStringLiteral("127.0.0.1"), listener.port(), QStringLiteral("192.0.2.20"));
    sender.send(QStringLiteral("/timecode"), QStringLiteral("00:00:01"));
    const std::vector<std::string> lines = oscLines(recorder);
    ASSERT_EQ(lines.size(), 1u);
    // A result of 0 from rfind at position 0 means that the line starts with this text; the
    // system's reason after it is left open.
    EXPECT_EQ(
        lines[0].rfind(
            "[OSC] connection FAILED → 127.0.0.1:" + std::to_string(listener.port()) + " (interface: 192.0.2.20): ", 0),
        0u)
        << lines[0];
    // hasConnection tells that a destination is configured, not that its socket works.
    EXPECT_TRUE(sender.hasConnection());
    EXPECT_TRUE(listener.received(0).empty());
}

TEST(OSCSenderConfigure, AnUnresolvableHostFailsInTheLogWithoutBlocking) {
    orvelo::log::Recorder recorder;
    OSCSender sender;
    // The .invalid domain is reserved and never resolves, so the lookup is bound to fail.
    sender.configure(QStringLiteral("no-such-host.invalid"), 9000, QString());
    sender.send(QStringLiteral("/timecode"), QStringLiteral("00:00:01"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !oscLines(recorder).empty(); }, kPatienceMs));
    EXPECT_EQ(oscLines(recorder)[0].rfind("[OSC] connection FAILED → no-such-host.invalid:9000 (interface: auto): ", 0),
              0u)
        << oscLines(recorder)[0];
}

TEST(OSCSenderConfigure, ASupersededLookupIsDropped) {
    Listener first;
    Listener second;
    OSCSender sender;
    // The lookup of localhost may still be open when the second configure replaces it. Its answer,
    // when it comes, must not point the sender back at the first port.
    sender.configure(QStringLiteral("localhost"), first.port(), QString());
    sender.configure(QStringLiteral("127.0.0.1"), second.port(), QString());
    QTest::qWait(200);  // time for the first lookup to answer
    sender.send(QStringLiteral("/a"), QStringLiteral("b"));
    EXPECT_EQ(second.received(1).size(), 1u);
    EXPECT_TRUE(first.received(0).empty());
}

TEST(OSCSenderSend, NamesAreLookedUpAndALocalAddressIsLeftFrom) {
    Listener listener;
    OSCSender sender;
    sender.configure(QStringLiteral("localhost"), listener.port(), QStringLiteral("127.0.0.1"));
    // The lookup may still be running at the first send, so each poll sends again until one
    // datagram gets through.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sender.send(QStringLiteral("/a"), QStringLiteral("b"));
            return !listener.received(0).empty();
        },
        kPatienceMs));
    EXPECT_EQ(listener.datagrams.front(), oneStringMessage(QStringLiteral("/a"), QStringLiteral("b")));
    EXPECT_EQ(listener.lastSender, QHostAddress(QHostAddress::LocalHost));
}

TEST(OSCSenderSend, RefusesAMessageTooLargeForOneDatagramAndSaysSoOnce) {
    orvelo::log::Recorder recorder;
    Listener listener;
    OSCSender sender;
    sender.configure(QStringLiteral("127.0.0.1"), listener.port(), QString());
    // Drops the connection line, so that the single line counted below is the refusal.
    recorder.clear();
    const QString huge(70000, u'x');
    sender.send(QStringLiteral("/orvelo/status"), huge);
    sender.send(QStringLiteral("/orvelo/status"), huge);
    // A message that fits must still go out after two refusals.
    sender.send(QStringLiteral("/orvelo/status"), QStringLiteral("{}"));
    const std::vector<std::string> lines = oscLines(recorder);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not sent: one UDP datagram holds at most 65507 bytes"), std::string::npos) << lines[0];
    ASSERT_EQ(listener.received(1).size(), 1u);
    EXPECT_EQ(listener.datagrams[0], oneStringMessage(QStringLiteral("/orvelo/status"), QStringLiteral("{}")));
}

TEST(OSCSenderSend, SilentSendersBuildAndSendNothing) {
    Listener listener;
    OSCSender sender;
    sender.send(QStringLiteral("/a"), QStringLiteral("b"));
    sender.configure(QStringLiteral("127.0.0.1"), listener.port(), QString());
    sender.configure(QString(), listener.port(), QString());
    sender.send(QStringLiteral("/a"), QStringLiteral("b"));
    // A sender given a destination sends: the one datagram that arrives is its.
    sender.configure(QStringLiteral("127.0.0.1"), listener.port(), QString());
    sender.send(QStringLiteral("/sent"), QStringLiteral("b"));
    // An /a sent by mistake would be ahead of /sent in the socket's queue, so the count or the
    // first address would give it away.
    const std::vector<QByteArray> received = listener.received(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].startsWith("/sent")) << received[0].toStdString();
}

// liblo's oscdump on a free port, writing what it receives as raw bytes.
class Oscdump {
public:
    Oscdump() {
        port_ = freeUdpPort();
        process_.start(QStringLiteral("oscdump"), {QStringLiteral("-r"), QString::number(port_)});
        EXPECT_TRUE(process_.waitForStarted(kPatienceMs))
            << "oscdump (liblo-tools, installed by scripts/bootstrap) did not start";
        // Ready once the port is taken.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Binding without sharing succeeds as long as oscdump has not bound the port. The
                // probe socket is local to each poll, so it gives the port back before the next
                // try.
                DirectUdpSocket taken;
                return !taken.bind(QHostAddress::AnyIPv4, port_, QUdpSocket::DontShareAddress);
            },
            kPatienceMs));
    }
    ~Oscdump() {
        // oscdump runs until it is stopped, so it is killed and its end awaited before process_ is
        // destroyed.
        process_.kill();
        process_.waitForFinished(kPatienceMs);
    }
    quint16 port() const { return port_; }
    bool waitForBytes(qsizetype count) {
        return QTest::qWaitFor(
            [&] {
                // Reading empties the process's output, so the pieces are added up; count is the
                // total since the start, not the size of the next message.
                bytes_ += process_.readAllStandardOutput();
                return bytes_.size() >= count;
            },
            kPatienceMs);
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    QProcess process_;
    quint16 port_ = 0;
    QByteArray bytes_;
};

TEST(OSCSenderSend, OscdumpReceivesBothSendersMessagesByteForByte) {
    Oscdump dump;
    OSCSender timecode;
    OSCSender status;
    timecode.configure(QStringLiteral("127.0.0.1"), dump.port(), QString());
    status.configure(QStringLiteral("127.0.0.1"), dump.port(), QString());
    const std::vector<std::pair<OSCSender*, std::pair<QString, QString>>> sends{
        {&timecode, {QStringLiteral("/timecode"), QStringLiteral("00:01:05")}},
        {&status, {QStringLiteral("/orvelo/status"), QStringLiteral("{\"state\":\"playing\",\"clip\":\"Intro é\"}")}},
        {&status, {QStringLiteral("/orvelo/status/playlist"), QString()}},
        {&timecode, {QStringLiteral("/timecode"), QStringLiteral("00:01:04")}},
    };
    // Grows with every send and gives both the number of bytes to wait for and the final
    // comparison. The wait accepts more than asked, so it is the comparison at the end that
    // catches surplus bytes.
    QByteArray expected;
    for (const auto& [sender, message] : sends) {
        sender->send(message.first, message.second);
        expected += oneStringMessage(message.first, message.second);
        ASSERT_TRUE(dump.waitForBytes(expected.size()));  // one at a time keeps their order
    }
    EXPECT_EQ(dump.bytes(), expected);
}

}  // namespace
