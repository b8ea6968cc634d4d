#pragma once

// The generic URI syntax (RFC 3986) for absolute addresses with an authority, checked by
// hand: QUrl lower-cases and converts host names, and web addresses keep theirs as typed.

#include <QString>
#include <QStringView>

#include <optional>

namespace orvelo {

// The parts of "scheme://[userinfo@]host[:port]path[?query][#fragment]" as written, with
// no decoding. `port` is empty both when absent and when written as a bare ":".
struct UriComponents {
    QString scheme;
    std::optional<QString> userInfo;
    QString host;
    QString port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;
};

// The parts of `text`, or none when it is not a URI of that form. Any character outside
// the URI syntax (white space, non-ASCII, a stray "%", "[" outside an IP literal) refuses it.
std::optional<UriComponents> parseAbsoluteUri(QStringView text);

}  // namespace orvelo
