// Our values against an independent reckoning of the same cryptography in Python
// (sync_crypto_reference.py over pyca/cryptography), from fixed inputs, byte for byte.

#include "CryptoTestBytes.h"
#include "sync/crypto/SyncCrypto.h"

#include <gtest/gtest.h>
#include <QProcess>

#include <limits>

namespace orvelo {
namespace {

using test::kBasePoint;

// The initiator's private key has every bit that X25519 clamps set, so that both sides
// must clamp alike.
const QByteArray kInitiatorPrivate(32, '\xff');
const QByteArray kResponderPrivate =
    test::bytesFromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
const QByteArray kInitiatorNonce =
    test::bytesFromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kResponderNonce =
    test::bytesFromHex("f0e1d2c3b4a5968778695a4b3c2d1e0fffeeddccbbaa99887766554433221100");

// One value to check: the script's command for it, and our own result as the script would
// print it (hex text, several results separated by a space).
struct Check {
    QString name;
    QStringList command;
    QString ours;
};

QString quoted(const QString& argument) { return argument.isEmpty() ? QStringLiteral("\"\"") : argument; }

// The script's line for each check, all from one run of the script.
QStringList referenceLines(const std::vector<Check>& checks) {
    QByteArray commands;
    for (const Check& check : checks) {
        QStringList words;
        for (const QString& word : check.command) words << quoted(word);
        commands += words.join(QLatin1Char(' ')).toLatin1() + '\n';
    }
    QProcess script;
    script.start(QStringLiteral(ORVELO_PYTHON), {QStringLiteral(ORVELO_SYNC_CRYPTO_REFERENCE), QStringLiteral("-")});
    script.write(commands);
    script.closeWriteChannel();
    const bool finished = script.waitForFinished(60000);
    EXPECT_TRUE(finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
        << "the reference script failed (is python3-cryptography installed?): "
        << script.readAllStandardError().toStdString();
    QStringList lines = QString::fromLatin1(script.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // after the last newline
    return lines;
}

void expectReferenceAgrees(const std::vector<Check>& checks) {
    const QStringList lines = referenceLines(checks);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(checks.size()));
    for (std::size_t index = 0; index < checks.size(); ++index) {
        SCOPED_TRACE(checks[index].name.toStdString());
        EXPECT_EQ(checks[index].ours.toStdString(), lines[static_cast<qsizetype>(index)].toStdString());
    }
}

TEST(SyncCryptoReference, PairingConnectionKeysAndSealedFramesMatch) {
    const QByteArray initiatorPublic = SyncCrypto::agree(kInitiatorPrivate, kBasePoint).value_or(QByteArray());
    const QByteArray responderPublic = SyncCrypto::agree(kResponderPrivate, kBasePoint).value_or(QByteArray());
    const QByteArray shared = SyncCrypto::agree(kInitiatorPrivate, responderPublic).value_or(QByteArray());
    const QByteArray secret = SyncCrypto::deriveSecret(shared);
    const SyncCrypto::ConnectionKeys keys = SyncCrypto::connectionKeys(secret, kInitiatorNonce, kResponderNonce);
    ASSERT_TRUE(keys.isUsable());

    const auto hex = [](const QByteArray& bytes) { return hexString(bytes); };
    std::vector<Check> checks{
        {"initiator's public key", {"public-key", hex(kInitiatorPrivate)}, hex(initiatorPublic)},
        {"responder's public key", {"public-key", hex(kResponderPrivate)}, hex(responderPublic)},
        // Reckoned from the responder's side: both sides must reach the same value.
        {"shared secret", {"shared-secret", hex(kResponderPrivate), hex(initiatorPublic)}, hex(shared)},
        {"link secret", {"derive-secret", hex(shared)}, hex(secret)},
        {"confirm code",
         {"confirm-mac", hex(secret), hex(initiatorPublic), hex(responderPublic)},
         hex(SyncCrypto::confirmMAC(secret, initiatorPublic, responderPublic))},
        {"send key", {"send-key", hex(secret), hex(kInitiatorNonce), hex(kResponderNonce)}, hex(keys.sendKey)},
        {"receive key", {"receive-key", hex(secret), hex(kInitiatorNonce), hex(kResponderNonce)}, hex(keys.receiveKey)},
    };

    struct Frame {
        const char* name;
        quint64 seq;
        QByteArray aad, plain;
    };
    const std::vector<Frame> frames{
        {"hello frame", 1, test::bytesFromHex("0000002d0000000000000001"), R"({"hello":{"_0":{"build":300}}})"},
        {"empty body without aad", 258, QByteArray(), QByteArray()},
        {"long body at the last sequence number", std::numeric_limits<quint64>::max(),
         test::bytesFromHex("000004000000000000000002"), QByteArray(1000, '\xa5')},
    };
    for (const Frame& frame : frames) {
        QByteArray tag;
        const QByteArray sealed = SyncCrypto::seal(keys.sendKey, frame.seq, frame.aad, frame.plain, tag);
        checks.push_back({frame.name,
                          {"seal", hex(keys.sendKey), QString::number(frame.seq), hex(frame.aad), hex(frame.plain)},
                          hex(sealed) + QLatin1Char(' ') + hex(tag)});
    }
    expectReferenceAgrees(checks);
}

}  // namespace
}  // namespace orvelo
