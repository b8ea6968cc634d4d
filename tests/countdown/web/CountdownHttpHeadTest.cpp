// The page server's reading of request heads apart from any socket: when a head is complete
// or too large whatever pieces it arrives in, the method, path and Host it names, where it is
// routed, and which Host values name this machine.
#include "countdown/CountdownHttpHead.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvelo {
namespace {

using Progress = CountdownHeadBuffer::Progress;

TEST(CountdownHeadBuffer, IsCompleteOnceTheBlankLineArrivesInAnyPieces) {
    // The head is 40 bytes long with its blank line in the last four. Pieces of 1, 2 and 3 split
    // the blank line, pieces of 5 bring it whole in the eighth, and 40 is the head in one append.
    const QByteArray head = "GET /state HTTP/1.1\r\nHost: localhost\r\n\r\n";
    for (qsizetype pieceSize : {1, 2, 3, 5, 40}) {
        CountdownHeadBuffer buffer;
        Progress progress = Progress::incomplete;
        for (qsizetype at = 0; at < head.size(); at += pieceSize) {
            // Checked before each append, so a buffer that decides before the last piece fails
            // here.
            EXPECT_EQ(progress, Progress::incomplete) << "pieces of " << pieceSize;
            // The last piece may be shorter: in pieces of 3 the fourteenth starts at 39 and has
            // one byte. Without the minimum, sliced would reach past the end.
            progress = buffer.append(QByteArrayView(head).sliced(at, std::min(pieceSize, head.size() - at)));
        }
        EXPECT_EQ(progress, Progress::complete) << "pieces of " << pieceSize;
        EXPECT_EQ(buffer.bytes(), head);
    }
}

TEST(CountdownHeadBuffer, AHeadPastTheLimitWithoutItsBlankLineIsTooLarge) {
    CountdownHeadBuffer atLimit;
    // The limit itself is still allowed: exactly that many bytes leave the head incomplete, and
    // one more makes it too large.
    EXPECT_EQ(atLimit.append(QByteArray(kCountdownHeadLimit, 'a')), Progress::incomplete);
    EXPECT_EQ(atLimit.append("a"), Progress::tooLarge);

    // The blank line is looked for first: the piece that crosses the limit may still end it.
    CountdownHeadBuffer endedInTheLastPiece;
    EXPECT_EQ(endedInTheLastPiece.append(QByteArray(kCountdownHeadLimit - 1, 'a')), Progress::incomplete);
    // The buffer now holds three bytes more than the limit and is complete all the same.
    EXPECT_EQ(endedInTheLastPiece.append("\r\n\r\n"), Progress::complete);
}

TEST(CountdownRequestHead, ReadsMethodTargetPathAndHost) {
    struct Case {
        QByteArray head;
        const char* method;
        const char* target;
        const char* path;
        // Empty optional when the head names no single Host, which is different from a Host with
        // an empty value.
        std::optional<QString> host;
    };
    const std::optional<QString> noHost;
    // The rows fix the parsing rules: runs of spaces separate like one space, the header name
    // matches in any case, and spaces around its value are dropped. The path is the first
    // non-empty piece of the target between "?" marks, so "/state?x=1" gives "/state" and "?a"
    // gives "a". In the last row the bytes ff and fe are not valid UTF-8, and each is expected as
    // the replacement character, ef bf bd.
    const Case cases[] = {
        {"GET /state?x=1 HTTP/1.1\r\nHost: 10.0.0.5:8181\r\n\r\n", "GET", "/state?x=1", "/state",
         QStringLiteral("10.0.0.5:8181")},
        {"GET /index.html?v=2 HTTP/1.1\r\nhOsT:   localhost  \r\n\r\n", "GET", "/index.html?v=2", "/index.html",
         QStringLiteral("localhost")},
        {"GET  /  HTTP/1.1\r\nHost:x\r\n\r\n", "GET", "/", "/", QStringLiteral("x")},
        // Nothing but "?" pieces: the target itself.
        {"GET ?? HTTP/1.1\r\n\r\n", "GET", "??", "??", noHost},
        {"GET ?a HTTP/1.1\r\n\r\n", "GET", "?a", "a", noHost},
        {"GET\r\nHost: localhost\r\n\r\n", "GET", "", "", QStringLiteral("localhost")},
        {"\r\n\r\n", "", "", "", noHost},
        {"", "", "", "", noHost},
        // No line end at all: the whole text is the request line.
        {"GET /state", "GET", "/state", "/state", noHost},
        // Two Host headers: neither.
        {"GET / HTTP/1.1\r\nHost: localhost\r\nHost: evil.example\r\n\r\n", "GET", "/", "/", noHost},
        // Headers after the blank line are the body's.
        {"GET / HTTP/1.1\r\n\r\nHost: localhost\r\n\r\n", "GET", "/", "/", noHost},
        {"GET /\xff\xfe HTTP/1.1\r\n\r\n", "GET", "/\xef\xbf\xbd\xef\xbf\xbd", "/\xef\xbf\xbd\xef\xbf\xbd", noHost},
    };
    for (const Case& c : cases) {
        const CountdownRequest request = parseCountdownRequest(c.head);
        // The expected texts are decoded from UTF-8 so that the replacement characters in the last
        // row compare as characters, not bytes.
        EXPECT_EQ(request.method, QString::fromUtf8(c.method)) << c.head.toStdString();
        EXPECT_EQ(request.target, QString::fromUtf8(c.target)) << c.head.toStdString();
        EXPECT_EQ(request.path, QString::fromUtf8(c.path)) << c.head.toStdString();
        EXPECT_EQ(request.host, c.host) << c.head.toStdString();
    }
}

TEST(CountdownRequestHead, RoutesByExactMethodAndPath) {
    struct Case {
        const char* requestLine;
        CountdownRoute route;
    };
    // The query plays no part in the route, while the case of method and path and a trailing slash
    // do. HEAD is not treated as GET.
    const Case cases[] = {
        {"GET / HTTP/1.1", CountdownRoute::page},
        {"GET /index.html?v=2 HTTP/1.1", CountdownRoute::page},
        {"GET /state HTTP/1.1", CountdownRoute::state},
        {"GET /state?x=1 HTTP/1.1", CountdownRoute::state},
        {"get /state HTTP/1.1", CountdownRoute::notFound},
        {"HEAD /state HTTP/1.1", CountdownRoute::notFound},
        {"POST / HTTP/1.1", CountdownRoute::notFound},
        {"GET /State HTTP/1.1", CountdownRoute::notFound},
        {"GET /state/ HTTP/1.1", CountdownRoute::notFound},
        {"GET /favicon.ico HTTP/1.1", CountdownRoute::notFound},
        {"GET", CountdownRoute::notFound},
        {"", CountdownRoute::notFound},
    };
    // The table holds request lines alone, so the blank line is added here; the empty row becomes
    // a head of nothing but line ends.
    for (const Case& c : cases)
        EXPECT_EQ(routeCountdownRequest(parseCountdownRequest(QByteArray(c.requestLine) + "\r\n\r\n")), c.route)
            << c.requestLine;
}

TEST(CountdownRequestHead, OnlyTheMachinesOwnNamesAreAllowedAsHost) {
    // The IPv6 address is listed with its brackets, the form a Host header uses, which is why
    // "::1" without them is refused below.
    const QStringList names{QStringLiteral("localhost"), QStringLiteral("stage-mac"), QStringLiteral("127.0.0.1"),
                            QStringLiteral("192.168.1.20"), QStringLiteral("[::1]")};
    struct Case {
        const char* host;
        bool allowed;
    };
    const Case cases[] = {
        {"192.168.1.20", true},
        {"192.168.1.20:8181", true},
        {"LOCALHOST:80", true},
        {"Stage-Mac", true},
        {"[::1]:8181", true},
        {"[::1]", true},
        {"127.0.0.1:65535", true},
        {"evil.example", false},
        {"evil.example:8181", false},
        {"192.168.1.2", false},
        {"192.168.1.20:", false},
        {"192.168.1.20:80:80", false},
        {"192.168.1.20:port", false},
        {"192.168.1.20:123456", false},
        {"::1", false},
        {"[::1", false},
        {"", false},
        {":8181", false},
        {"localhost.evil.example", false},
    };
    for (const Case& c : cases) EXPECT_EQ(countdownHostAllowed(QString::fromUtf8(c.host), names), c.allowed) << c.host;
}

}  // namespace
}  // namespace orvelo
