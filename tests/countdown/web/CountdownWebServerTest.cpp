// The countdown page server on loopback: what curl gets for each route, method and Host; what
// happens to slow, idle, oversized and flooding clients while others keep their answers; how
// it bears running out of descriptors; what its Host check costs; and the published running
// state and error texts as it is switched on, off, to another port and onto a port another
// program holds.
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownLocalAddresses.h"
#include "countdown/CountdownPage.h"
#include "countdown/CountdownWebServer.h"
#include "log/Log.h"
#include "settings/AppSettings.h"

#include "../../settings/SettingsTestStore.h"
#include "FreeLoopbackPort.h"
#include "Patience.h"
#include "ProcessLimits.h"
#include "WebClients.h"

#include <gtest/gtest.h>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <time.h>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::curlAnswer;
using test::HttpAnswer;
using test::RawClient;

const QString kLoopback = QStringLiteral("127.0.0.1");
// The server's thread, as the system names it.
constexpr auto kServerThreadName = "orvelo.cd.web";

// Polls `condition` off the event loop until it holds or the patience runs out.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds every) {
    const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

class CountdownWebServerTest : public testing::Test {
protected:
    void SetUp() override {
        settings.countdownShowClipNames.set(true);
        settings.countdownShowBookmark.set(true);
        // Written now, not by the save thread in the middle of a case: a file it opens and
        // closes there hands a descriptor to a server whose process has none to spare.
        ASSERT_TRUE(fixture.store().flush());
    }

    void TearDown() override {
        server.reset();
        // The server's thread reports its end before it leaves the process, and lets go of
        // what it still holds as it leaves: the next case counts threads and descriptors.
        EXPECT_TRUE(
            pollUntil([] { return test::threadsNamed(kServerThreadName).empty(); }, std::chrono::milliseconds(1)));
    }

    void start(const CountdownWebLimits& limits = {}) {
        server = std::make_unique<CountdownWebServer>(engine, limits);
        port = test::freeLoopbackPort();
        server->setEnabled(true, port, kLoopback);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->isRunning(); }, test::kPatienceMs))
            << server->lastError().toStdString();
    }

    bool waitForStatus(bool running, const QString& error) {
        return QTest::qWaitFor([&] { return server->isRunning() == running && server->lastError() == error; },
                               test::kPatienceMs);
    }

    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
    std::unique_ptr<CountdownWebServer> server;
    quint16 port = 0;
};

void expectClosedAnswer(const HttpAnswer& answer, const char* status, const char* contentType) {
    ASSERT_TRUE(answer.received);
    EXPECT_EQ(answer.statusLine, QByteArray("HTTP/1.1 ") + status);
    EXPECT_EQ(answer.header("Content-Type"), contentType);
    EXPECT_EQ(answer.header("Content-Length"), QByteArray::number(answer.body.size()));
    EXPECT_EQ(answer.header("Connection"), "close");
    EXPECT_EQ(answer.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(answer.header("Content-Security-Policy"), countdownContentSecurityPolicy());
}

void expectNotFound(const HttpAnswer& answer) {
    expectClosedAnswer(answer, "404 Not Found", "text/plain; charset=utf-8");
    EXPECT_EQ(answer.body, "not found");
    EXPECT_FALSE(answer.headerNames().contains("Cache-Control"));
}

TEST_F(CountdownWebServerTest, ServesThePageUnderBothNames) {
    start();
    for (const char* target : {"/", "/index.html", "/index.html?v=2"}) {
        SCOPED_TRACE(target);
        const HttpAnswer answer = curlAnswer(port, QString::fromLatin1(target));
        expectClosedAnswer(answer, "200 OK", "text/html; charset=utf-8");
        EXPECT_EQ(answer.body, countdownPageHtml());
        EXPECT_FALSE(answer.headerNames().contains("Cache-Control"));
    }
}

TEST_F(CountdownWebServerTest, StateAnswersTheLatestStateWithExactlyItsKeys) {
    start();
    engine.publish(true, true, 25 * 83, 25.0, QStringLiteral("Opening <b>.mov"), QStringLiteral("Interview.mov"),
                   QStringLiteral("Cue \"A\""), 25 * 10);
    const HttpAnswer answer = curlAnswer(port, QStringLiteral("/state?x"));
    expectClosedAnswer(answer, "200 OK", "application/json");
    EXPECT_EQ(answer.header("Cache-Control"), "no-store");

    QJsonParseError error;
    const QJsonObject state = QJsonDocument::fromJson(answer.body, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << answer.body.toStdString();
    QStringList keys = state.keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"bookmarkColor", "bookmarkFormatted", "bookmarkName", "bookmarkScale", "color",
                                 "current", "currentColor", "currentScale", "digitsScale", "formatted", "hasClip",
                                 "isPlaying", "next", "nextColor", "nextScale", "remaining"}));
    EXPECT_EQ(state["hasClip"], true);
    EXPECT_EQ(state["remaining"], 83);
    EXPECT_EQ(state["formatted"], engine.state().formatted);
    EXPECT_EQ(state["current"], "Opening <b>.mov");
    EXPECT_EQ(state["bookmarkName"], "Cue \"A\"");
    EXPECT_EQ(state["bookmarkFormatted"], engine.state().bookmarkFormatted.value());
    EXPECT_EQ(state["currentScale"], engine.state().currentScale);
    // No space outside the texts.
    EXPECT_FALSE(answer.body.contains(": ") || answer.body.contains(", "));

    // No clip: idle digits, and no bookmark line.
    engine.publish(false, false, 0, 25.0, {}, {}, std::nullopt, std::nullopt);
    const QJsonObject idle = QJsonDocument::fromJson(curlAnswer(port, QStringLiteral("/state")).body).object();
    EXPECT_EQ(idle["hasClip"], false);
    EXPECT_EQ(idle["formatted"], "--:--:--");
    EXPECT_TRUE(idle["bookmarkName"].isNull());
    EXPECT_TRUE(idle["bookmarkFormatted"].isNull());
}

TEST_F(CountdownWebServerTest, OtherPathsMethodsAndHostsAreNotFound) {
    start();
    const std::vector<std::pair<QString, std::vector<std::string>>> requests{
        {QStringLiteral("/favicon.ico"), {}},
        {QStringLiteral("/State"), {}},
        {QStringLiteral("/state/"), {}},
        {QStringLiteral("/state"), {"--request", "POST"}},
        {QStringLiteral("/state"), {"--request", "get"}},
        {QStringLiteral("/"), {"--request", "DELETE"}},
        {QStringLiteral("/state"), {"--header", "Host: evil.example"}},
        {QStringLiteral("/"), {"--header", "Host: evil.example:" + std::to_string(8181)}},
        {QStringLiteral("/"), {"--header", "Host:"}},
    };
    for (const auto& [target, arguments] : requests) {
        SCOPED_TRACE(target.toStdString() + " " + (arguments.empty() ? "" : arguments.back()));
        expectNotFound(curlAnswer(port, target, arguments));
    }
    // HEAD gets the same head, without a body.
    const HttpAnswer head = curlAnswer(port, QStringLiteral("/state"), {"--head"});
    EXPECT_EQ(head.statusLine, "HTTP/1.1 404 Not Found");
}

TEST_F(CountdownWebServerTest, TheMachinesOwnNamesAreAllowedAsHost) {
    start();
    const std::string portText = std::to_string(port);
    for (const std::string& host :
         {std::string("localhost"), "LOCALHOST:" + portText, "127.0.0.1:" + portText,
          QHostInfo::localHostName().toStdString(), QHostInfo::localHostName().toStdString() + ".local:" + portText}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(curlAnswer(port, QStringLiteral("/state"), {"--header", "Host: " + host}).statusLine,
                  "HTTP/1.1 200 OK");
    }
}

TEST_F(CountdownWebServerTest, RawHeadsAreAnsweredOnceCompleteAndNeverTwice) {
    start();
    const struct {
        QByteArray head;
        const char* status;
    } cases[] = {
        {"GET /state HTTP/1.1\r\nHost: localhost\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET\r\nHost: localhost\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"GET /state HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},  // no Host
        // A second request on the same connection is never read.
        {"GET /state HTTP/1.1\r\nHost: localhost\r\n\r\nGET / HTTP/1.1\r\nHost: localhost\r\n\r\n", "HTTP/1.1 200 OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        RawClient client(port);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(c.head));
        const RawClient::Reading reading = client.readUntilClosed(test::kPatience);
        EXPECT_TRUE(reading.closed);
        EXPECT_TRUE(reading.bytes.startsWith(c.status)) << reading.bytes.first(40).toStdString();
        EXPECT_EQ(reading.bytes.count("HTTP/1.1"), 1);
    }

    // In pieces of one byte.
    RawClient trickle(port);
    for (char byte : QByteArray("GET /state HTTP/1.1\r\nHost: localhost\r\n\r\n")) {
        ASSERT_TRUE(trickle.send(QByteArray(1, byte)));
        QTest::qWait(1);
    }
    EXPECT_TRUE(trickle.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 200 OK"));
}

TEST_F(CountdownWebServerTest, AHeadFollowedByTheEndOfItsStreamIsStillAnswered) {
    start();
    RawClient client(port);
    ASSERT_TRUE(client.send("GET /state HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    client.endSending();
    EXPECT_TRUE(client.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 200 OK"));
}

TEST_F(CountdownWebServerTest, AHeadPastTheLimitIsClosedUnanswered) {
    start();
    RawClient atLimit(port);
    ASSERT_TRUE(atLimit.send("GET /state HTTP/1.1\r\nHost: localhost\r\nX-Pad: " + QByteArray(16384, 'a')));
    const RawClient::Reading reading = atLimit.readUntilClosed(test::kPatience);
    EXPECT_TRUE(reading.closed);
    EXPECT_TRUE(reading.bytes.isEmpty());

    // Just inside the limit, the head is answered.
    RawClient inside(port);
    QByteArray head = "GET /state HTTP/1.1\r\nHost: localhost\r\nX-Pad: ";
    head += QByteArray(16384 - head.size() - 1, 'a') + "\r\n\r\n";
    ASSERT_TRUE(inside.send(head));
    EXPECT_TRUE(inside.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 200 OK"));
}

TEST_F(CountdownWebServerTest, SlowAndIdleClientsAreCutOffUnanswered) {
    CountdownWebLimits limits;
    limits.headTime = 300ms;
    limits.connectionTime = 60s;
    start(limits);
    RawClient halfHead(port);
    ASSERT_TRUE(halfHead.send("GET /state HTTP/1.1\r\nHo"));
    RawClient idle(port);
    ASSERT_TRUE(idle.connected());
    const auto started = std::chrono::steady_clock::now();
    for (RawClient* client : {&halfHead, &idle}) {
        const RawClient::Reading reading = client->readUntilClosed(test::kPatience);
        EXPECT_TRUE(reading.closed);
        EXPECT_TRUE(reading.bytes.isEmpty());
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);

    // A client that keeps sending a never-ending head meets the limit of the whole connection.
    limits.headTime = 60s;
    limits.connectionTime = 300ms;
    start(limits);
    RawClient dripping(port);
    ASSERT_TRUE(dripping.send("GET /state HTTP/1.1\r\n"));
    bool closed = false;
    for (int i = 0; i < 300 && !closed; ++i) {
        closed = !dripping.send("X: y\r\n") || dripping.readUntilClosed(20ms).closed;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(curlAnswer(port, QStringLiteral("/state")).statusLine, "HTTP/1.1 200 OK");
}

TEST_F(CountdownWebServerTest, AFloodFromOneAddressKeepsOnlyItsNewestConnections) {
    CountdownWebLimits limits;
    // Only giving way closes a connection here.
    limits.headTime = limits.connectionTime = 60s;
    start(limits);
    constexpr int kFlood = 40;
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < kFlood; ++i) flood.push_back(std::make_unique<RawClient>(port));
    // The oldest have given way to the newer ones from their address.
    std::vector<bool> closed(kFlood, false);
    const auto countClosed = [&] {
        for (int i = 0; i < kFlood; ++i)
            if (!closed[i]) closed[i] = flood[i]->readUntilClosed(1ms).closed;
        return std::count(closed.begin(), closed.end(), true);
    };
    const int givenWay = kFlood - limits.connectionsPerAddress;
    ASSERT_TRUE(QTest::qWaitFor([&] { return countClosed() >= givenWay; }, test::kPatienceMs));
    QTest::qWait(200);
    EXPECT_EQ(countClosed(), givenWay);
    for (int i = 0; i < kFlood; ++i) EXPECT_EQ(closed[i], i < givenWay) << i;
}

TEST_F(CountdownWebServerTest, AFullServerTakesTheSlotFromTheAddressHoldingTheMost) {
    CountdownWebLimits limits;
    limits.connectionsAtOnce = 4;
    limits.connectionsPerAddress = 3;
    // Only giving way closes a connection here.
    limits.headTime = limits.connectionTime = 60s;
    start(limits);
    RawClient lone(port, "127.0.0.2");
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 3; ++i) crowd.push_back(std::make_unique<RawClient>(port, "127.0.0.3"));
    // The server is full; a newcomer from a third address takes the crowd's oldest slot,
    // although the lone client waits longer.
    RawClient newcomer(port, "127.0.0.4");
    EXPECT_TRUE(crowd[0]->readUntilClosed(test::kPatience).closed);
    for (RawClient* client : {&lone, crowd[1].get(), crowd[2].get(), &newcomer})
        EXPECT_FALSE(client->readUntilClosed(200ms).closed);
    ASSERT_TRUE(newcomer.send("GET /state HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    EXPECT_TRUE(newcomer.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 200 OK"));
}

// Clients that send half a head and, whenever the server drops them, come back after a
// moment, as a slow-head attack does, from `sources` loopback addresses at once.
class SlowHeadFlood {
public:
    SlowHeadFlood(quint16 port, int sources, int clientsPerSource) : port_(port) {
        for (int source = 0; source < sources; ++source) {
            const std::string address = "127.0.0." + std::to_string(10 + source);
            for (int i = 0; i < clientsPerSource; ++i) clients_.push_back({address, nullptr, {}});
        }
        thread_ = std::thread([this] { run(); });
    }
    ~SlowHeadFlood() {
        stop_ = true;
        thread_.join();
    }
    // Once every client has been connected once.
    bool started() const { return started_; }

private:
    struct Client {
        std::string source;
        std::unique_ptr<RawClient> socket;
        std::chrono::steady_clock::time_point closedAt;
    };

    void run() {
        while (!stop_) {
            const auto now = std::chrono::steady_clock::now();
            for (Client& client : clients_) {
                if (client.socket && client.socket->readUntilClosed(0ms).closed) {
                    client.socket.reset();
                    client.closedAt = now;
                }
                if (!client.socket && now - client.closedAt >= 250ms) {
                    client.socket = std::make_unique<RawClient>(port_, client.source.c_str());
                    client.socket->send("GET /state HTTP/1.1\r\nHost: loc");
                }
            }
            started_ = true;
            std::this_thread::sleep_for(20ms);
        }
    }

    const quint16 port_;
    std::vector<Client> clients_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> started_ = false;
    std::thread thread_;
};

TEST_F(CountdownWebServerTest, PollsFromAnotherAddressAreAnsweredThroughAFloodOfSlowHeads) {
    const struct {
        int sources;
        int clientsPerSource;
    } floods[] = {{1, 100}, {16, 10}};
    for (const auto& flood : floods) {
        SCOPED_TRACE(std::to_string(flood.sources) + " flooding addresses");
        start();
        SlowHeadFlood attack(port, flood.sources, flood.clientsPerSource);
        ASSERT_TRUE(QTest::qWaitFor([&] { return attack.started(); }, test::kPatienceMs));
        QTest::qWait(300);
        constexpr int kPolls = 30;
        int answered = 0;
        for (int i = 0; i < kPolls; ++i) {
            const HttpAnswer answer = curlAnswer(port, QStringLiteral("/state"), {"--interface", "127.0.0.2"});
            if (answer.statusLine == "HTTP/1.1 200 OK") ++answered;
        }
        EXPECT_EQ(answered, kPolls);
    }
}

// Until the server has logged that it cannot take clients. Plain waits: the main thread's
// events are left alone while nothing can be opened.
void waitForTheShortageTold(const log::Recorder& recorder) {
    pollUntil([&] { return !recorder.linesTagged("[COUNTDOWN-WEB]").empty(); }, std::chrono::milliseconds(10));
}

TEST_F(CountdownWebServerTest, OutOfDescriptorsTheListenerWaitsQuietlyAndTakesTheClientOnceSomeAreFree) {
    start();
    test::ThreadCpuTime serverCpu(kServerThreadName);
    ASSERT_TRUE(serverCpu.found());
    log::Recorder recorder;
    auto usedUp = std::make_unique<test::DescriptorsUsedUp>();
    // The client takes the last descriptor: the server has none left to accept it with.
    usedUp->freeOne();
    RawClient waiting(port);
    ASSERT_TRUE(waiting.connected());
    ASSERT_TRUE(waiting.send("GET /state HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    // Failing accepts, each tried again no sooner than the pause, cost next to nothing and are
    // told once.
    waitForTheShortageTold(recorder);
    const auto cpuBefore = serverCpu.used();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(CountdownWebLimits{}.acceptRetryTime * 2.5);
    const auto cpu = serverCpu.used() - cpuBefore;
    const auto wall = std::chrono::steady_clock::now() - wallBefore;
    EXPECT_LT(cpu, wall / 20) << "server thread busy " << cpu.count() / 1000 << " us in " << wall.count() / 1000
                              << " us";
    EXPECT_EQ(recorder.linesTagged("[COUNTDOWN-WEB]").size(), 1u);

    usedUp.reset();
    EXPECT_TRUE(waiting.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(curlAnswer(port, QStringLiteral("/state")).statusLine, "HTTP/1.1 200 OK");
}

TEST_F(CountdownWebServerTest, AClientTakenWithADescriptorFreedForAMomentDoesNotEndTheShortage) {
    start();
    // Answered once first, so that nothing the server does the first time holds a descriptor
    // it lets go of during the shortage; its thread closes its end of that connection after
    // curl may have read the answer and gone, so the squeeze waits for that close.
    const int socketsBefore = test::openSocketCount();
    ASSERT_EQ(curlAnswer(port, QStringLiteral("/state")).statusLine, "HTTP/1.1 200 OK");
    ASSERT_TRUE(pollUntil([&] { return test::openSocketCount() <= socketsBefore; }, std::chrono::milliseconds(10)));
    ASSERT_EQ(test::openSocketCount(), socketsBefore);
    log::Recorder recorder;
    test::DescriptorsUsedUp usedUp;
    usedUp.takeAnyFreed();
    usedUp.freeOne();
    RawClient waiting(port);
    ASSERT_TRUE(waiting.connected());
    ASSERT_TRUE(waiting.send("GET /state HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    waitForTheShortageTold(recorder);
    ASSERT_EQ(recorder.linesTagged("[COUNTDOWN-WEB]").size(), 1u);

    // The server takes the client with the one descriptor freed; the next accept finds none again.
    usedUp.freeOne();
    EXPECT_TRUE(waiting.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 200 OK"));
    std::this_thread::sleep_for(CountdownWebLimits{}.acceptRetryTime * 2.5);
    EXPECT_EQ(recorder.linesTagged("[COUNTDOWN-WEB]").size(), 1u);
}

TEST_F(CountdownWebServerTest, TheMachinesNamesAreNotGatheredAgainForEveryRequest) {
    start();
    test::ThreadCpuTime serverCpu(kServerThreadName);
    ASSERT_TRUE(serverCpu.found());
    // What gathering the names once costs on this machine and build.
    constexpr int kGatherings = 20;
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    for (int i = 0; i < kGatherings; ++i) ASSERT_FALSE(countdownHostNames().isEmpty());
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    const auto gathering = (std::chrono::seconds(after.tv_sec - before.tv_sec) +
                            std::chrono::nanoseconds(after.tv_nsec - before.tv_nsec)) /
                           kGatherings;

    // The same request and the same "not found", with a Host the server checks against the
    // names and without one, which needs no names; taken in turns so that both meet the same
    // load, and compared by their medians, which the first requests and the odd refresh of
    // the names leave alone.
    const QByteArray heads[] = {"GET /nothing HTTP/1.1\r\nHost: localhost\r\n\r\n", "GET /nothing HTTP/1.1\r\n\r\n"};
    constexpr int kRequests = 101;
    std::vector<std::chrono::nanoseconds> served[2];
    for (int i = 0; i < kRequests; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            const auto cpuBefore = serverCpu.used();
            RawClient client(port);
            ASSERT_TRUE(client.send(heads[kind]));
            ASSERT_TRUE(client.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 404 Not Found"));
            served[kind].push_back(serverCpu.used() - cpuBefore);
        }
    }
    const auto median = [](std::vector<std::chrono::nanoseconds>& times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    const auto withHost = median(served[0]);
    const auto withoutHost = median(served[1]);
    EXPECT_LT(withHost - withoutHost, gathering / 2)
        << "a request with Host " << withHost.count() / 1000.0 << " us, without " << withoutHost.count() / 1000.0
        << " us; one gathering " << gathering.count() / 1000.0 << " us";
}

TEST_F(CountdownWebServerTest, PublishesRunningAndEveryErrorText) {
    CountdownWebLimits limits;
    limits.portRetryTime = 100ms;
    server = std::make_unique<CountdownWebServer>(engine, limits);
    EXPECT_FALSE(server->isRunning());
    EXPECT_TRUE(server->lastError().isEmpty());

    server->setEnabled(true, 0, QString());
    EXPECT_TRUE(waitForStatus(false, QStringLiteral("Invalid port 0")));

    server->setEnabled(true, 8181, QStringLiteral("stage"));
    EXPECT_TRUE(waitForStatus(false, QStringLiteral("Could not open port 8181: \"stage\" is not an IPv4 address; "
                                                    "choose one of this machine's addresses or all interfaces")));

    // An address that is not this machine's: the socket layer's own words, and the server waits
    // for the interface. (Binding sends nothing.)
    server->setEnabled(true, 8181, QStringLiteral("192.0.2.1"));
    EXPECT_TRUE(waitForStatus(false, QStringLiteral("The address is not available")));

    // Another program holds the port: the server waits, and starts once the port is free.
    auto holder = std::make_unique<QTcpServer>();
    ASSERT_TRUE(holder->listen(QHostAddress::LocalHost, 0));
    port = holder->serverPort();
    server->setEnabled(true, port, kLoopback);
    EXPECT_TRUE(waitForStatus(false, QStringLiteral("Port %1 is already in use by another app.").arg(port)));
    holder.reset();
    EXPECT_TRUE(waitForStatus(true, QString()));
    EXPECT_EQ(curlAnswer(port, QStringLiteral("/state")).statusLine, "HTTP/1.1 200 OK");

    server->setEnabled(false, port, kLoopback);
    EXPECT_TRUE(waitForStatus(false, QString()));
    EXPECT_FALSE(curlAnswer(port, QStringLiteral("/state")).received);
}

TEST_F(CountdownWebServerTest, AcceptedConnectionsOutliveARestartOrAStop) {
    start();
    RawClient early(port);
    ASSERT_TRUE(early.send("GET /state HTTP/1.1\r\n"));
    QTest::qWait(50);

    // The same settings keep the listener; another interface restarts it on the same port.
    server->setEnabled(true, port, kLoopback);
    server->setEnabled(true, port, QString());
    server->setEnabled(false, port, QString());
    ASSERT_TRUE(waitForStatus(false, QString()));
    ASSERT_TRUE(early.send("Host: localhost\r\n\r\n"));
    EXPECT_TRUE(early.readUntilClosed(test::kPatience).bytes.startsWith("HTTP/1.1 200 OK"));

    // Enabled again after the stop, on all interfaces, it answers on loopback.
    server->setEnabled(true, port, QString());
    ASSERT_TRUE(waitForStatus(true, QString()));
    EXPECT_EQ(curlAnswer(port, QStringLiteral("/")).statusLine, "HTTP/1.1 200 OK");
}

TEST(CountdownWebServerAddresses, ListsUpNonLoopbackIPv4AddressesOnce) {
    const QStringList addresses = CountdownWebServer::localIPAddresses();
    EXPECT_EQ(addresses.size(), QSet<QString>(addresses.begin(), addresses.end()).size());
    for (const QString& address : addresses) {
        const QHostAddress parsed(address);
        EXPECT_EQ(parsed.protocol(), QAbstractSocket::IPv4Protocol) << address.toStdString();
        EXPECT_FALSE(parsed.isLoopback()) << address.toStdString();
    }
}

}  // namespace
}  // namespace orvelo
