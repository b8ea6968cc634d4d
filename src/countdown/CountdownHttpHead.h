#pragma once

// The countdown page server's reading of a request head, apart from any socket: when a head
// is complete or too large, the method and path it asks for, where it is routed, and whether
// its Host header names this machine. Qt Core only.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvelo {

// A head that grows past this without its blank line is dropped unanswered.
inline constexpr qsizetype kCountdownHeadLimit = 16384;

// The bytes of one connection's head, gathered as they arrive.
class CountdownHeadBuffer {
public:
    enum class Progress { incomplete, complete, tooLarge };

    // Adds what arrived; complete once CR LF CR LF is anywhere in what has arrived (checked
    // first, so a head whose last piece also crosses the limit is still answered).
    Progress append(QByteArrayView bytes);
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    bool complete_ = false;
};

struct CountdownRequest {
    QString method;
    QString target;
    // The target before its "?"; the target itself when that leaves nothing.
    QString path;
    // The one Host header's value, trimmed; none when absent or given more than once.
    std::optional<QString> host;

    friend bool operator==(const CountdownRequest&, const CountdownRequest&) = default;
};

// Reads the request line and the headers before the first blank line; bytes that are not
// UTF-8 read as replacement characters. Never fails: a line it cannot read leaves empty texts.
CountdownRequest parseCountdownRequest(QByteArrayView head);

enum class CountdownRoute { page, state, notFound };

// Method and path compared exactly: "GET" "/" or "/index.html" the page, "GET" "/state" the state.
CountdownRoute routeCountdownRequest(const CountdownRequest& request);

// Whether a Host header value names one of `names` (this machine's addresses, IPv6 ones in
// brackets, and its names), with or without ":port"; names compare without regard to case.
bool countdownHostAllowed(const QString& host, const QStringList& names);

}  // namespace orvelo
