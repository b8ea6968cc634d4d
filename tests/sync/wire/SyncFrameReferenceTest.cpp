// Whole frames against an independent reckoning in Python (the crypto tests' reference
// script, over pyca/cryptography), from fixed inputs, byte for byte.

#include "CraftedFrames.h"
#include "sync/crypto/HexText.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <limits>

namespace orvelo {
namespace {

// The script's answer to each command line (its arguments as hex text, or decimal for a
// seq), from one run that reads them on its standard input.
QStringList referenceLines(const QStringList& commands) {
    QProcess script;
    script.start(QStringLiteral(ORVELO_PYTHON), {QStringLiteral(ORVELO_SYNC_CRYPTO_REFERENCE), QStringLiteral("-")});
    script.write(commands.join(QLatin1Char('\n')).toLatin1() + '\n');
    script.closeWriteChannel();
    const bool finished = script.waitForFinished(60000);
    EXPECT_TRUE(finished && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
        << "the reference script failed (is python3-cryptography installed?): "
        << script.readAllStandardError().toStdString();
    return QString::fromLatin1(script.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(SyncFrameReference, SealedAndUnsealedFramesMatchByteForByte) {
    const QByteArray key = QByteArray::fromHex("c0ffee00112233445566778899aabbccddeeff00112233445566778899aabbcc");
    struct Case {
        const char* name;
        quint64 seq;
        QByteArray body;
    };
    const Case cases[] = {
        {"a message at the first seq", 1, test::markerBody(7)},
        {"a one-byte body", 2, QByteArray("x")},
        {"a seq past 32 bits", (quint64(1) << 32) + 5, QByteArray(1000, '\xa5')},
        {"the last seq", std::numeric_limits<quint64>::max(), QByteArray(70'000, 'j')},
    };
    QStringList names;
    QStringList commands;
    QStringList ours;
    for (const Case& c : cases) {
        names << QStringLiteral("sealed: ") + QLatin1String(c.name)
              << QStringLiteral("unsealed: ") + QLatin1String(c.name);
        const QString seq = QString::number(c.seq);
        commands << QStringLiteral("sealed-frame %1 %2 %3").arg(hexString(key), seq, hexString(c.body))
                 << QStringLiteral("unsealed-frame %1 %2").arg(seq, hexString(c.body));
        ours << hexString(SyncFrame::sealed(key, c.seq, c.body).bytes())
             << hexString(SyncFrame::unsealed(c.seq, c.body).bytes());
    }
    const QStringList reference = referenceLines(commands);
    ASSERT_EQ(reference.size(), ours.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(ours[i].toStdString(), reference[i].toStdString());
    }
}

}  // namespace
}  // namespace orvelo
