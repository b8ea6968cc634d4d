#include "web/UriSyntax.h"

#include <QStringList>

namespace orvelo {

namespace {

bool isAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isUnreserved(QChar c) { return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~'; }
bool isSubDelim(QChar c) { return QStringView(u"!$&'()*+,;=").contains(c); }

// Every character is unreserved, a sub-delimiter or one of `extra`, and every "%" begins a
// "%" HEXDIG HEXDIG triplet.
bool isEncodedText(QStringView text, QStringView extra) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isScheme(QStringView text) {
    if (text.isEmpty() || !isAlpha(text.front())) return false;
    for (QChar c : text)
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
    return true;
}

// dec-octet: 0 to 255 without leading zeros.
bool isDecOctet(QStringView text) {
    if (text.isEmpty() || text.size() > 3) return false;
    for (QChar c : text)
        if (!isDigit(c)) return false;
    if (text.size() > 1 && text.front() == u'0') return false;
    return text.toInt() <= 255;
}

bool isIPv4Address(QStringView text) {
    const auto parts = text.split(u'.');
    if (parts.size() != 4) return false;
    for (QStringView part : parts)
        if (!isDecOctet(part)) return false;
    return true;
}

bool isH16(QStringView text) {
    if (text.isEmpty() || text.size() > 4) return false;
    for (QChar c : text)
        if (!isHexDigit(c)) return false;
    return true;
}

// Counts the 16-bit groups of a run of "h16:h16:…", whose last piece may be a dotted IPv4
// address (two groups) when `mayEndInIPv4`; -1 when the run is malformed.
int groupCount(QStringView run, bool mayEndInIPv4) {
    if (run.isEmpty()) return 0;
    const auto pieces = run.split(u':');
    int groups = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool last = i == pieces.size() - 1;
        if (last && mayEndInIPv4 && pieces[i].contains(u'.')) {
            if (!isIPv4Address(pieces[i])) return -1;
            groups += 2;
        } else if (isH16(pieces[i])) {
            groups += 1;
        } else {
            return -1;
        }
    }
    return groups;
}

bool isIPv6Address(QStringView text) {
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0) return groupCount(text, true) == 8;
    const QStringView left = text.left(gap);
    const QStringView right = text.mid(gap + 2);
    if (right.contains(u"::")) return false;
    const int leftGroups = groupCount(left, false);
    const int rightGroups = groupCount(right, true);
    // "::" stands for at least one group.
    return leftGroups >= 0 && rightGroups >= 0 && leftGroups + rightGroups <= 7;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
bool isIPvFuture(QStringView text) {
    if (text.size() < 4 || (text.front() != u'v' && text.front() != u'V')) return false;
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 2 || dot == text.size() - 1) return false;
    for (QChar c : text.mid(1, dot - 1))
        if (!isHexDigit(c)) return false;
    for (QChar c : text.mid(dot + 1))
        if (!isUnreserved(c) && !isSubDelim(c) && c != u':') return false;
    return true;
}

// Splits "host[:port]" and checks both; an IP literal keeps its brackets in `host`.
bool splitHostAndPort(QStringView hostPort, UriComponents& parts) {
    QStringView host;
    QStringView rest;
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0) return false;
        const QStringView literal = hostPort.mid(1, close - 1);
        if (!isIPv6Address(literal) && !isIPvFuture(literal)) return false;
        host = hostPort.left(close + 1);
        rest = hostPort.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) return false;
    } else {
        const qsizetype colon = hostPort.indexOf(u':');
        host = colon < 0 ? hostPort : hostPort.left(colon);
        rest = colon < 0 ? QStringView() : hostPort.mid(colon);
        if (!isEncodedText(host, {})) return false;
    }
    const QStringView port = rest.isEmpty() ? QStringView() : rest.mid(1);
    for (QChar c : port)
        if (!isDigit(c)) return false;
    parts.host = host.toString();
    parts.port = port.toString();
    return true;
}

}  // namespace

std::optional<UriComponents> parseAbsoluteUri(QStringView text) {
    const qsizetype schemeEnd = text.indexOf(u"://");
    if (schemeEnd < 0 || !isScheme(text.left(schemeEnd))) return std::nullopt;
    UriComponents parts;
    parts.scheme = text.left(schemeEnd).toString();

    QStringView rest = text.mid(schemeEnd + 3);
    // Cuts the part after `mark` off the end of `rest` into `into`; false when it holds a
    // character its syntax does not allow.
    const auto cutOff = [&rest](QChar mark, std::optional<QString>& into) {
        const qsizetype start = rest.indexOf(mark);
        if (start < 0) return true;
        const QStringView part = rest.mid(start + 1);
        if (!isEncodedText(part, u":@/?")) return false;
        into = part.toString();
        rest = rest.left(start);
        return true;
    };
    if (!cutOff(u'#', parts.fragment) || !cutOff(u'?', parts.query)) return std::nullopt;
    const qsizetype pathStart = rest.indexOf(u'/');
    const QStringView authority = pathStart < 0 ? rest : rest.left(pathStart);
    const QStringView path = pathStart < 0 ? QStringView() : rest.mid(pathStart);
    if (!isEncodedText(path, u":@/")) return std::nullopt;
    parts.path = path.toString();

    // User information cannot hold "@", so a second one leaves it in the user information
    // and refuses the address.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const QStringView userInfo = authority.left(at);
        if (!isEncodedText(userInfo, u":")) return std::nullopt;
        parts.userInfo = userInfo.toString();
    }
    if (!splitHostAndPort(authority.mid(at + 1), parts)) return std::nullopt;
    return parts;
}

}  // namespace orvelo
