/*
 * Turns what the link receives, remembers and finds by browsing into decisions, texts and delays.
 * The functions keep no state between calls, so they need no order. The route that routeInbound
 * picks is what judgeFirstMessage weighs against the connection already held. endpointText writes
 * the form that parseLastEndpoint reads, and buildNumberFrom yields the kind of number that the
 * peerTakes functions compare.
 */
#include "sync/engine/SyncLinkRules.h"

#include <algorithm>

namespace orvelo::SyncLinkRules {

std::chrono::milliseconds reconnectDelay(int attempt) {
    // Attempt 1 gives 500 << 1 = 1000 ms and attempt 4 or more gives 8000. The clamp also keeps a
    // negative or huge attempt from becoming an invalid shift.
    const int doublings = std::clamp(attempt, 0, 4);
    return std::min(std::chrono::milliseconds(500 << doublings), std::chrono::milliseconds(8000));
}

std::optional<HostPort> parseLastEndpoint(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    bool ok = false;
    const uint port = pieces[1].toUInt(&ok, 10);
    // The digits alone: toUInt would also take a sign or spaces.
    const bool digitsOnly = std::all_of(pieces[1].begin(), pieces[1].end(), [](QChar c) { return c.isDigit(); });
    // The range is checked on the uint because the cast to quint16 below would wrap: 65537 would
    // become port 1.
    if (!ok || !digitsOnly || port == 0 || port > 65535) return std::nullopt;
    // Cuts a zone off the host: "studio%eth0:42125" gives "studio" and 42125. A host that is
    // nothing but a zone ends up empty and is refused.
    const QString host = pieces[0].section(QLatin1Char('%'), 0, 0);
    if (host.isEmpty()) return std::nullopt;
    return HostPort{host, static_cast<quint16>(port)};
}

QString endpointText(const QString& host, quint16 port) {
    return host.section(QLatin1Char('%'), 0, 0) + QLatin1Char(':') + QString::number(port);
}

QString pairWaitText(const QString& peerName, const SyncMessage::PairWait& wait) {
    // The number comes from the network: an hour at most is what a person can wait.
    const qint64 seconds = std::clamp<qint64>(wait.retryAfterSec, 1, 3600);
    if (wait.reason == QLatin1String("busy"))
        return QStringLiteral("'%1' is answering another pairing request. Try again in %2 s.")
            .arg(peerName)
            .arg(seconds);
    if (wait.reason == QLatin1String("backoff"))
        return QStringLiteral(
                   "'%1' turns pairing requests from this machine away for %2 s after one that failed. Try "
                   "again then.")
            .arg(peerName)
            .arg(seconds);
    // A reason not known here still tells the operator how long to wait.
    return QStringLiteral("'%1' cannot pair now. Try again in %2 s.").arg(peerName).arg(seconds);
}

std::optional<QString> helloRefusal(const SyncMessage::Hello& hello, SyncRole ownRole) {
    // The two protocol ranges must overlap: with both constants at 1, a peer offering 1 to 3 is
    // accepted and one offering 2 to 3 is refused. A peer that also has the wrong role is told
    // about the version first.
    if (hello.proto < kMinProto || hello.minProto > kProto)
        return QStringLiteral(
                   "This computer runs sync protocol %1 but %2 runs %3. Update both machines "
                   "(ORVELO → Check for Updates…) and reconnect.")
            .arg(kProto)
            .arg(hello.name)
            .arg(hello.proto);
    if (hello.role == ownRole)
        return QStringLiteral("Both machines claim the %1 role — re-pair to fix which machine leads.")
            .arg(rawValue(ownRole));
    return std::nullopt;
}

InboundRoute routeInbound(const SyncMessage& message, bool authenticated) {
    const bool pairingMessage = std::holds_alternative<SyncMessage::PairRequest>(message.payload) ||
                                std::holds_alternative<SyncMessage::PairResponse>(message.payload) ||
                                std::holds_alternative<SyncMessage::PairConfirm>(message.payload) ||
                                std::holds_alternative<SyncMessage::PairWait>(message.payload);
    // Before authentication only the four pairing messages get further; even a hello or a
    // heartbeat gets closeUnauthenticated. After it, a pairing message has no route of its own and
    // falls through to toOwner.
    if (!authenticated) return pairingMessage ? InboundRoute::pairing : InboundRoute::closeUnauthenticated;
    if (std::holds_alternative<SyncMessage::Unpair>(message.payload)) return InboundRoute::unpairFromPeer;
    if (std::holds_alternative<SyncMessage::Heartbeat>(message.payload)) return InboundRoute::heartbeat;
    if (std::holds_alternative<SyncMessage::Hello>(message.payload)) return InboundRoute::hello;
    return InboundRoute::toOwner;
}

InboundFirstMessage judgeFirstMessage(InboundRoute route, bool linkHeld, bool heldConnectionTrusted) {
    if (route == InboundRoute::closeUnauthenticated) return InboundFirstMessage::turnAway;
    if (route == InboundRoute::pairing) return linkHeld ? InboundFirstMessage::turnAway : InboundFirstMessage::takeOver;
    // Every other route is an authenticated message's: its sender proved the secret.
    return linkHeld && heldConnectionTrusted ? InboundFirstMessage::turnAway : InboundFirstMessage::takeOver;
}

// Build 167 is the first to pass this test and the next, build 280 the first to pass the third.
// Build 0, which buildNumberFrom returns for text without leading digits, passes none.
bool peerTakesUnpair(qint64 peerBuild) { return peerBuild > 166; }
bool peerTakesMirrorControl(qint64 peerBuild) { return peerBuild >= 167; }
bool peerTakesPlayHandshake(qint64 peerBuild) { return peerBuild > 279; }

QList<SyncPeerCandidate> candidatesFrom(const std::vector<SyncBrowseResult>& results, const QString& ownMachineID) {
    QList<SyncPeerCandidate> candidates;
    for (const SyncBrowseResult& result : results) {
        if (!result.txt) continue;
        // A record without an "id" does not equal the own one, so it stays in the list.
        if (result.txtValue(QStringLiteral("id")) == ownMachineID) continue;
        candidates.append(SyncPeerCandidate{
            result.endpointDescription,
            result.txtValue(QStringLiteral("name")).value_or(QStringLiteral("ORVELO")),
            result.txtValue(QStringLiteral("build")).value_or(QStringLiteral("?")),
            result.endpointDescription,
        });
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const SyncPeerCandidate& a, const SyncPeerCandidate& b) { return a.name < b.name; });
    return candidates;
}

std::optional<SyncBrowseResult> peerResult(const std::vector<SyncBrowseResult>& results, const SyncPairing& pairing,
                                           const QString& ownMachineID) {
    const auto isOwn = [&](const SyncBrowseResult& result) {
        return result.txtValue(QStringLiteral("id")) == ownMachineID;
    };
    // The whole list is searched by id before any name is tried, so a later result with the right
    // id beats an earlier one that only shares the name.
    for (const SyncBrowseResult& result : results)
        if (!isOwn(result) && result.txtValue(QStringLiteral("id")) == pairing.peerID) return result;
    for (const SyncBrowseResult& result : results)
        if (!isOwn(result) && result.txtValue(QStringLiteral("name")) == pairing.peerName) return result;
    return std::nullopt;
}

qint64 buildNumberFrom(const QString& bundleVersion) {
    const auto firstNonDigit =
        std::find_if(bundleVersion.begin(), bundleVersion.end(), [](QChar c) { return c < u'0' || c > u'9'; });
    // "167.2" gives 167. "v167" leaves no digits, so the conversion fails and 0 is returned, as it
    // is for a number too large for qint64.
    const QString digits = bundleVersion.first(firstNonDigit - bundleVersion.begin());
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, 10);
    return ok ? value : 0;
}

QString advertisedName(const QString& hostName, const QString& instanceSuffix) {
    return (hostName.isEmpty() ? QStringLiteral("ORVELO") : hostName) + instanceSuffix;
}

}  // namespace orvelo::SyncLinkRules
