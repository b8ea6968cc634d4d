/*
 * Checks the log of OSC messages and the escaping of the text it shows. Entries are kept oldest
 * first up to a fixed count, with address and arguments stored already escaped and shortened. The
 * tests use local logs, so nothing carries over between them, and they need no event loop because
 * the change signal runs its lambda directly.
 */
#include "remote/osc/OSCLog.h"
#include "remote/osc/OSCLogText.h"

#include <gtest/gtest.h>

namespace {

TEST(OSCLogRecord, KeepsTheNewest500OldestFirst) {
    OSCLog log;
    // The 501 entries, /m0 to /m500, are one more than fit, so just /m0 has to go.
    for (int i = 0; i < 501; ++i) {
        log.record(QStringLiteral("127.0.0.1:9"), QStringLiteral("/m%1").arg(i), QString(), i % 2 == 0);
    }
    ASSERT_EQ(log.entries().size(), OSCLog::kMaxEntries);
    EXPECT_EQ(log.entries().front().address, QStringLiteral("/m1"));
    EXPECT_EQ(log.entries().back().address, QStringLiteral("/m500"));
    EXPECT_NE(log.entries().front().id, log.entries().back().id);
    log.clear();
    EXPECT_TRUE(log.entries().empty());
}

TEST(OSCLogRecord, StoresNetworkTextEscapedAndCut) {
    OSCLog log;
    const QString longArgs(5000, u'x');
    log.record(QStringLiteral("[::1]:9"), QStringLiteral("/a\u202Eb\nc"), longArgs, false);
    const OSCLogEntry& entry = log.entries().front();
    EXPECT_EQ(entry.address, QStringLiteral("/a\\u{202E}b\\nc"));
    EXPECT_EQ(entry.args.size(), OSCLog::kMaxFieldLength);
    EXPECT_TRUE(entry.args.endsWith(QChar(0x2026)));
}

TEST(OSCLogText, EscapesControlAndFormatCharactersAndCutsWholeCharacters) {
    struct Row {
        QString text;
        qsizetype maxLength;
        QString expected;
    };
    // The limit counts UTF-16 units and includes the ellipsis: eleven characters cut to 10 keep
    // nine. Neither a surrogate pair nor an escape is split, so with a limit of 6 the
    // five-character escape after "abc" is dropped whole and the result is just four long.
    const std::vector<Row> rows{
        {QStringLiteral("plain"), 10, QStringLiteral("plain")},
        {QStringLiteral("exactly10!"), 10, QStringLiteral("exactly10!")},
        {QStringLiteral("eleven chrs"), 10, QStringLiteral("eleven ch\u2026")},
        {QStringLiteral("a\tb\rc\x01"), 40, QStringLiteral("a\\tb\\rc\\u{1}")},
        {QStringLiteral("\u200Bzw\u2066"), 40, QStringLiteral("\\u{200B}zw\\u{2066}")},
        {QStringLiteral("\u2028"), 40, QStringLiteral("\\u{2028}")},
        {QString(QChar(0xD800)) + u'a', 40, QStringLiteral("\\u{D800}a")},
        {QStringLiteral("é\uFFFD😀"), 40, QStringLiteral("é\uFFFD😀")},
        {QStringLiteral("abcd😀"), 5, QStringLiteral("abcd\u2026")},
        {QStringLiteral("abc\x01xyz"), 6, QStringLiteral("abc\u2026")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(oscLogText(row.text, row.maxLength), row.expected);
    }
}

TEST(OSCLogCapturing, SignalsOnlyARealChange) {
    OSCLog log;
    int changes = 0;
    QObject::connect(&log, &OSCLog::capturingChanged, [&] { ++changes; });
    log.setCapturing(true);
    log.setCapturing(true);
    log.setCapturing(false);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(log.capturing());
}

}  // namespace
