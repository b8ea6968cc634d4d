#include "web/WebPageURL.h"

#include "log/Log.h"
#include "web/UriSyntax.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace orvelo::WebPageURL {

namespace {

constexpr int kHighestPort = 65535;

bool startsWithIgnoringAsciiCase(QStringView text, QStringView prefix) {
    return text.size() >= prefix.size() && text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0 &&
           std::all_of(text.begin(), text.begin() + prefix.size(), [](QChar c) { return c.unicode() < 0x80; });
}

bool containsWhiteSpace(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

qsizetype endOfAuthority(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'/' || text[i] == u'?' || text[i] == u'#') return i;
    return text.size();
}

// A "://" counts as a scheme's only when no "/", "?" or "#" stands before it; one inside a
// path, query or fragment does not. The index of the "://", or -1.
qsizetype schemeSeparator(QStringView text) {
    const qsizetype separator = text.indexOf(u"://");
    return separator >= 0 && endOfAuthority(text) >= separator ? separator : -1;
}

// The host of an address typed without scheme: no path, query or fragment, no user
// information, no port; a bracketed IPv6 address keeps its brackets.
QStringView hostPart(QStringView address) {
    QStringView rest = address.left(endOfAuthority(address));
    rest = rest.mid(rest.lastIndexOf(u'@') + 1);
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        return close < 0 ? rest : rest.left(close + 1);
    }
    const qsizetype colon = rest.indexOf(u':');
    return colon < 0 ? rest : rest.left(colon);
}

// One part of a dotted numeric address: decimal digits with an optional "+", or "-" before
// a zero, from 0 to 255 (leading zeros allowed).
bool isAddressByte(QStringView piece) {
    QStringView digits = piece;
    const bool negative = piece.startsWith(u'-');
    if (negative || piece.startsWith(u'+')) digits = piece.mid(1);
    if (digits.isEmpty()) return false;
    int value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 255) return false;
    }
    return !negative || value == 0;
}

// Hosts that get plain http: this machine, ".local" and single-label names, IPv6 literals
// and four-part numeric addresses.
bool isLocalHost(QStringView host) {
    const QString lower = host.toString().toLower();
    if (lower.isEmpty()) return false;
    if (lower == u"localhost" || lower.endsWith(u".local") || lower.startsWith(u'[') || !lower.contains(u'.'))
        return true;
    const auto pieces = QStringView(lower).split(u'.');
    return pieces.size() == 4 && std::all_of(pieces.begin(), pieces.end(), isAddressByte);
}

bool isPortInRange(const QString& port) {
    // An empty port (a bare ":") means the scheme's own.
    if (port.isEmpty()) return true;
    QStringView significant = port;
    while (significant.size() > 1 && significant.front() == u'0') significant = significant.mid(1);
    return significant.size() <= 5 && significant.toInt() <= kHighestPort;
}

}  // namespace

std::optional<QString> normalized(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || containsWhiteSpace(trimmed)) return std::nullopt;

    QString candidate;
    if (startsWithIgnoringAsciiCase(trimmed, u"http://") || startsWithIgnoringAsciiCase(trimmed, u"https://")) {
        candidate = trimmed;
    } else if (schemeSeparator(trimmed) >= 0) {
        return std::nullopt;
    } else {
        candidate = (isLocalHost(hostPart(trimmed)) ? QStringLiteral("http://") : QStringLiteral("https://")) + trimmed;
    }

    const auto parts = parseAbsoluteUri(candidate);
    if (!parts) return std::nullopt;
    const QString scheme = parts->scheme.toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    if (parts->host.isEmpty()) return std::nullopt;
    // A port beyond TCP's range could never be reached.
    if (!isPortInRange(parts->port)) return std::nullopt;
    return scheme + candidate.mid(scheme.size());
}

namespace {

// Where an address's user information lies and the part of it kept secret: the password
// after the user name's colon, or a bare user name, which carries an access token as often
// as a name. None without a secret.
struct UserInformation {
    qsizetype userStart = 0;
    qsizetype secretStart = 0;
    qsizetype secretLength = 0;
};

std::optional<UserInformation> userInformation(const QString& address) {
    const qsizetype separator = schemeSeparator(address);
    const qsizetype authorityStart = separator < 0 ? 0 : separator + 3;
    const QStringView authority = QStringView(address).mid(authorityStart);
    const qsizetype at = authority.left(endOfAuthority(authority)).lastIndexOf(u'@');
    if (at <= 0) return std::nullopt;
    const qsizetype colon = authority.left(at).indexOf(u':');
    if (colon < 0) return UserInformation{authorityStart, authorityStart, at};
    if (colon + 1 == at) return std::nullopt;
    return UserInformation{authorityStart, authorityStart + colon + 1, at - colon - 1};
}

// What the user information shows before its secret: "name:" before a password, nothing for
// a bare user name.
QStringView shownUser(const QString& address, const UserInformation& info) {
    return QStringView(address).mid(info.userStart, info.secretStart - info.userStart);
}

QStringView secret(const QString& address, const UserInformation& info) {
    return QStringView(address).mid(info.secretStart, info.secretLength);
}

const QString kMask = QStringLiteral("***");

}  // namespace

QString withPasswordMasked(const QString& address) {
    const auto info = userInformation(address);
    if (!info) return address;
    QString shown = address;
    return shown.replace(info->secretStart, info->secretLength, kMask);
}

std::string forLog(const QString& address) { return log::outsideText(withPasswordMasked(address).toStdString()); }

QString withPasswordRestored(const QString& edited, const QString& stored) {
    const auto editedInfo = userInformation(edited);
    const auto storedInfo = userInformation(stored);
    if (!editedInfo || !storedInfo || secret(edited, *editedInfo) != kMask ||
        shownUser(edited, *editedInfo) != shownUser(stored, *storedInfo))
        return edited;
    QString restored = edited;
    return restored.replace(editedInfo->secretStart, editedInfo->secretLength, secret(stored, *storedInfo).toString());
}

}  // namespace orvelo::WebPageURL
