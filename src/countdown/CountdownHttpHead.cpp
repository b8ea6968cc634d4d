/*
 * Turns the raw bytes of a request into two decisions, where it goes and whether its Host value is
 * accepted. The steps build on each other: gather pieces until the head is complete, parse it,
 * then route the result and test its host. Only the buffer holds state; the other functions work
 * from their arguments alone. Parsing rejects nothing, so an empty method or host left by a
 * malformed head is turned down by the later checks.
 */
#include "countdown/CountdownHttpHead.h"

#include <algorithm>

namespace orvelo {

namespace {

constexpr QByteArrayView kHeadEnd("\r\n\r\n");

bool isPortText(QStringView text) {
    return !text.isEmpty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The host part of a Host value: "[v6]" kept in its brackets, a port after ":" dropped;
// none when the value is not of that form.
std::optional<QStringView> hostName(QStringView value) {
    qsizetype nameEnd = value.size();
    if (value.startsWith(u'[')) {
        // Without a closing bracket indexOf gives -1 and the sum is 0. For "[::1]:80" it is 5,
        // just past the bracket, which leaves ":80" as the rest.
        nameEnd = value.indexOf(u']') + 1;
        if (nameEnd == 0) return std::nullopt;
    } else if (const qsizetype colon = value.indexOf(u':'); colon >= 0) {
        nameEnd = colon;
    }
    const QStringView rest = value.sliced(nameEnd);
    // Also turns down an IPv6 address without brackets: "fe80::1" is cut at its first colon, and
    // ":1" is not a port.
    if (!rest.isEmpty() && !(rest.startsWith(u':') && isPortText(rest.sliced(1)))) return std::nullopt;
    if (nameEnd == 0) return std::nullopt;
    return value.first(nameEnd);
}

}  // namespace

CountdownHeadBuffer::Progress CountdownHeadBuffer::append(QByteArrayView bytes) {
    if (!complete_) {
        // Only the new bytes and the three before them can complete the blank line.
        const qsizetype from = std::max<qsizetype>(bytes_.size() - (kHeadEnd.size() - 1), 0);
        // The search start was taken before this append. With 10 bytes held it is 7, so a blank
        // line split between two pieces is still found.
        bytes_.append(bytes);
        complete_ = bytes_.indexOf(kHeadEnd, from) >= 0;
    }
    if (complete_) return Progress::complete;
    return bytes_.size() > kCountdownHeadLimit ? Progress::tooLarge : Progress::incomplete;
}

CountdownRequest parseCountdownRequest(QByteArrayView head) {
    const qsizetype headEnd = head.indexOf(kHeadEnd);
    const QString text = QString::fromUtf8(headEnd >= 0 ? head.first(headEnd) : head);
    const QStringList lines = text.split(QStringLiteral("\r\n"));

    CountdownRequest request;
    const QStringList pieces = lines.first().split(u' ', Qt::SkipEmptyParts);
    if (!pieces.isEmpty()) request.method = pieces.at(0);
    if (pieces.size() > 1) request.target = pieces.at(1);
    const QStringList pathPieces = request.target.split(u'?', Qt::SkipEmptyParts);
    request.path = pathPieces.isEmpty() ? request.target : pathPieces.first();

    int hostCount = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype colon = line.indexOf(u':');
        // The name must fill everything before the colon, so "Host : x" with a space is passed
        // over.
        if (colon < 0 || QStringView(line).first(colon).compare(u"host", Qt::CaseInsensitive) != 0) continue;
        ++hostCount;
        request.host = line.sliced(colon + 1).trimmed();
    }
    // Two Host headers leave it open which one a proxy or the browser meant: neither counts.
    if (hostCount > 1) request.host.reset();
    return request;
}

CountdownRoute routeCountdownRequest(const CountdownRequest& request) {
    if (request.method != QLatin1String("GET")) return CountdownRoute::notFound;
    if (request.path == QLatin1String("/") || request.path == QLatin1String("/index.html")) return CountdownRoute::page;
    if (request.path == QLatin1String("/state")) return CountdownRoute::state;
    return CountdownRoute::notFound;
}

bool countdownHostAllowed(const QString& host, const QStringList& names) {
    const std::optional<QStringView> name = hostName(host);
    if (!name) return false;
    return std::any_of(names.begin(), names.end(), [&](const QString& candidate) {
        return !candidate.isEmpty() && name->compare(candidate, Qt::CaseInsensitive) == 0;
    });
}

}  // namespace orvelo
