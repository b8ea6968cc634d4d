// What an unpaired machine does with a client that asks to pair over and over from one
// address: wrong codes and questions its operator never gets to answer make that address
// wait, longer each time, and while one question stands every other asker is told to wait,
// and why, instead of being cut off in silence.

#include "SyncMachine.h"
#include "log/Log.h"
#include "sync/crypto/HexText.h"
#include "sync/crypto/SyncCrypto.h"
#include "sync/engine/PairingAttempts.h"
#include "sync/wire/SyncWire.h"

#include <gtest/gtest.h>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

namespace orvelo {
namespace {

using namespace std::chrono_literals;
using test::SyncMachine;
using test::waitUntil;

// The hostile client speaks from an address of its own, so that the real peer on 127.0.0.1
// is judged apart from it.
const QHostAddress kAskerAddress(QStringLiteral("127.0.0.2"));

// A client that asks to pair as any machine could: over the real wire, with a real key
// exchange, under a name it chooses, saying the right confirmation code or a wrong one.
class PairingAsker {
public:
    explicit PairingAsker(quint16 port) {
        socket_.bind(kAskerAddress);
        socket_.connectToHost(QHostAddress::LocalHost, port);
        wire_ = std::make_unique<SyncWire>(&socket_);
        wire_->setOnClosed([this](const QString&) { closed_ = true; });
        wire_->setOnMessage([this](const SyncMessage& message, bool) { received.push_back(message); });
        QObject::connect(&socket_, &QTcpSocket::connected, [this] { wire_->start(); });
        QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { closed_ = true; });
    }
    ~PairingAsker() { QObject::disconnect(&socket_, nullptr, nullptr, nullptr); }

    void request(const QString& name) {
        keys_ = SyncCrypto::generateKeyPair();
        wire_->send({SyncMessage::PairRequest{{name, 320, QStringLiteral("ASKER"), hexString(keys_.publicKey)}}});
    }

    // Answers the asked machine's response with the code both sides derive, or another one.
    bool confirm(bool rightCode) {
        if (!waitUntil([&] { return response() != nullptr; })) return false;
        const QByteArray remotePub = *bytesFromHexString(response()->pubKeyHex);
        const QByteArray secret = SyncCrypto::deriveSecret(*SyncCrypto::agree(keys_.privateKey, remotePub));
        const QByteArray code =
            rightCode ? SyncCrypto::confirmMAC(secret, keys_.publicKey, remotePub) : QByteArray(32, '\0');
        wire_->send({SyncMessage::PairConfirm{hexString(code)}});
        return true;
    }

    const SyncMessage::PairResponse* response() const { return first<SyncMessage::PairResponse>(); }
    const SyncMessage::PairWait* toldToWait() const { return first<SyncMessage::PairWait>(); }
    bool isClosed() const { return closed_ || socket_.state() == QAbstractSocket::UnconnectedState; }

    std::vector<SyncMessage> received;

private:
    template <typename Case>
    const Case* first() const {
        for (const SyncMessage& message : received)
            if (const auto* found = std::get_if<Case>(&message.payload)) return found;
        return nullptr;
    }

    QTcpSocket socket_;
    std::unique_ptr<SyncWire> wire_;
    SyncCrypto::KeyPair keys_;
    bool closed_ = false;
};

// Asks once more and returns what the asked machine said: told to wait (with its reason and
// seconds), or answered with its key.
struct Outcome {
    QString waitReason;  // empty when not told to wait
    qint64 waitSeconds = 0;
    bool answered = false;
    bool operator==(const Outcome&) const = default;
};

Outcome askOnce(quint16 port, const QString& name) {
    PairingAsker asker(port);
    asker.request(name);
    waitUntil([&] { return asker.toldToWait() || asker.response(); });
    if (const auto* wait = asker.toldToWait()) {
        // The word comes before the close, and nothing else with it.
        EXPECT_TRUE(waitUntil([&] { return asker.isClosed(); }));
        EXPECT_EQ(asker.received.size(), 1u);
        return {wait->reason, wait->retryAfterSec, false};
    }
    return {{}, 0, asker.response() != nullptr};
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << (outcome.answered ? "answered" : "told to wait: ") << outcome.waitReason.toStdString() << " "
               << outcome.waitSeconds << " s";
}

TEST(PairingAttempts, EachFailureDoublesTheAddresssWaitUpToFiveMinutesAndAPairingForgetsThem) {
    PairingAttempts attempts;
    const QString address = QStringLiteral("10.0.0.7");
    EXPECT_EQ(attempts.waitFor(address, 0s), 0s);
    const struct {
        std::chrono::seconds at;
        std::chrono::seconds wait;
    } failures[] = {{0s, 5s}, {5s, 10s}, {15s, 20s}, {35s, 40s}, {75s, 80s}, {155s, 160s}, {315s, 300s}, {615s, 300s}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.at.count());
        attempts.failed(address, failure.at);
        EXPECT_EQ(attempts.waitFor(address, failure.at), failure.wait);
        EXPECT_EQ(attempts.waitFor(address, failure.at + failure.wait), 0s);
        EXPECT_EQ(attempts.waitFor(QStringLiteral("10.0.0.8"), failure.at), 0s) << "another address is free";
    }
    attempts.succeeded(address);
    EXPECT_EQ(attempts.waitFor(address, 616s), 0s);
    attempts.failed(address, 616s);
    EXPECT_EQ(attempts.waitFor(address, 616s), 5s) << "a pairing made starts the count again";

    EXPECT_EQ(PairingAttempts::keyOf(QHostAddress(QStringLiteral("::ffff:10.0.0.7"))), address);
    // Addresses without end never grow the table past its bound: the one whose wait ended
    // first goes.
    for (int i = 0; i < 3 * PairingAttempts::kTrackedAddresses; ++i)
        attempts.failed(QStringLiteral("fd00::%1").arg(i, 0, 16), 1000s + std::chrono::seconds(i));
    EXPECT_EQ(attempts.waitFor(address, 616s), 0s);
    EXPECT_EQ(
        attempts.waitFor(QStringLiteral("fd00::%1").arg(3 * PairingAttempts::kTrackedAddresses - 1, 0, 16), 1000s),
        std::chrono::seconds(3 * PairingAttempts::kTrackedAddresses - 1 + 5));
}

TEST(SyncEnginePairingLimits, WrongCodesFromOneAddressAreTurnedAwayWithAGrowingWait) {
    log::Recorder log;
    SyncMachine backup(QStringLiteral("Stage Right"));
    backup.enable();
    const std::string mismatch = "[SYNC] Pairing failed — key exchange mismatch. Try again.";

    PairingAsker first(backup.port());
    first.request(QStringLiteral("Mallory"));
    ASSERT_TRUE(first.confirm(false));
    ASSERT_TRUE(waitUntil([&] { return first.isClosed(); }));
    ASSERT_TRUE(log.contains(mismatch));

    // A burst of attempts at once: every one is told to wait, none reaches a key exchange.
    std::vector<std::unique_ptr<PairingAsker>> burst;
    for (int i = 0; i < 40; ++i) {
        burst.push_back(std::make_unique<PairingAsker>(backup.port()));
        burst.back()->request(QStringLiteral("Mallory %1").arg(i));
    }
    for (const auto& asker : burst) {
        ASSERT_TRUE(waitUntil([&] { return asker->isClosed(); }));
        ASSERT_NE(asker->toldToWait(), nullptr);
        EXPECT_EQ(asker->toldToWait()->reason, "backoff");
        EXPECT_EQ(asker->toldToWait()->retryAfterSec, 5);
        EXPECT_EQ(asker->response(), nullptr);
    }
    burst.clear();
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), mismatch), 1);
    EXPECT_FALSE(backup.presenter.isAsked());
    EXPECT_EQ(backup.engine.linkState(), SyncLinkState::searching);

    // The wait ends; the next wrong code doubles it.
    backup.advance(5s);
    PairingAsker second(backup.port());
    second.request(QStringLiteral("Mallory"));
    ASSERT_TRUE(second.confirm(false));
    ASSERT_TRUE(waitUntil([&] { return second.isClosed(); }));
    EXPECT_EQ(askOnce(backup.port(), QStringLiteral("Mallory")), (Outcome{QStringLiteral("backoff"), 10, false}));
    backup.advance(9s);
    EXPECT_EQ(askOnce(backup.port(), QStringLiteral("Mallory")), (Outcome{QStringLiteral("backoff"), 1, false}));
    backup.advance(1s);
    EXPECT_EQ(askOnce(backup.port(), QStringLiteral("Mallory")), (Outcome{{}, 0, true}));
    // Other machines were never held back meanwhile.
    SyncMachine primary(QStringLiteral("Stage Left"));
    ASSERT_TRUE(primary.askToPair(backup));
}

TEST(SyncEnginePairingLimits, AQuestionItsAskerWithdrawsMakesThatAddressWaitBeforeAskingAgain) {
    SyncMachine backup(QStringLiteral("Stage Right"));
    backup.enable();
    const auto askAndLeave = [&](const QString& name) {
        PairingAsker asker(backup.port());
        asker.request(name);
        if (!asker.confirm(true)) return false;
        return waitUntil([&] { return backup.presenter.isAsked(); });
    };
    ASSERT_TRUE(askAndLeave(QStringLiteral("Stage Left")));
    ASSERT_TRUE(waitUntil([&] { return !backup.presenter.isAsked(); })) << "withdrawn when the asker left";
    EXPECT_EQ(askOnce(backup.port(), QStringLiteral("Stage Left (2)")), (Outcome{QStringLiteral("backoff"), 5, false}));
    backup.advance(5s);
    ASSERT_TRUE(askAndLeave(QStringLiteral("Stage Left (3)")));
    ASSERT_TRUE(waitUntil([&] { return !backup.presenter.isAsked(); }));
    EXPECT_EQ(askOnce(backup.port(), QStringLiteral("Stage Left (4)")),
              (Outcome{QStringLiteral("backoff"), 10, false}));
    ASSERT_EQ(backup.presenter.questions.size(), 2u) << "two questions in fifteen seconds, not one a second";
    EXPECT_EQ(backup.presenter.questions[1].peerName, "Stage Left (3)");
}

TEST(SyncEnginePairingLimits, WhileTheOperatorIsAskedAnotherMachineIsToldToWaitAndWhy) {
    SyncMachine backup(QStringLiteral("Stage Right"));
    SyncMachine primary(QStringLiteral("Stage Left"));
    backup.enable();
    primary.enable();
    PairingAsker asker(backup.port());
    asker.request(QStringLiteral("Stage Left"));
    ASSERT_TRUE(asker.confirm(true));
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.isAsked(); }));
    backup.advance(20s);

    // The real machine's dial is turned away with the reason, and the question stands.
    primary.engine.beginPairing(QStringLiteral("127.0.0.1"), backup.port());
    ASSERT_TRUE(waitUntil([&] { return !primary.engine.lastError().isEmpty(); }));
    EXPECT_EQ(primary.engine.lastError(), "'127.0.0.1' is answering another pairing request. Try again in 40 s.");
    EXPECT_EQ(primary.engine.linkState(), SyncLinkState::searching);
    EXPECT_FALSE(primary.store.load());
    test::settle();
    EXPECT_TRUE(backup.presenter.isAsked());
    EXPECT_EQ(backup.presenter.withdrawals, 0);
    EXPECT_EQ(backup.presenter.questions.size(), 1u);
    EXPECT_FALSE(asker.isClosed());

    // Its operator declines the stranger; the real machine's next try reaches the question.
    ASSERT_TRUE(backup.presenter.answer(false));
    ASSERT_TRUE(waitUntil([&] { return asker.isClosed(); }));
    primary.engine.beginPairing(QStringLiteral("127.0.0.1"), backup.port());
    ASSERT_TRUE(waitUntil([&] { return backup.presenter.questions.size() == 2; }));
    EXPECT_EQ(backup.presenter.questions[1].peerName, "Stage Left");
    ASSERT_TRUE(backup.presenter.answer(true));
    ASSERT_TRUE(waitUntil([&] {
        return primary.engine.linkState() == SyncLinkState::connected &&
               backup.engine.linkState() == SyncLinkState::connected;
    }));
    EXPECT_EQ(backup.store.load()->peerName, "Stage Left");
}

}  // namespace
}  // namespace orvelo
