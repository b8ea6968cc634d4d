#pragma once

// The sync engine's decisions that depend on nothing but their inputs: tested as tables.

#include "sync/discovery/SyncDiscovery.h"
#include "sync/model/SyncMessage.h"
#include "sync/model/SyncPairing.h"
#include "sync/model/SyncPeerCandidate.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace orvelo::SyncLinkRules {

constexpr qint64 kProto = 1;
constexpr qint64 kMinProto = 1;
constexpr quint16 kFixedPort = 42125;
constexpr quint16 kClockPort = 42127;
constexpr auto kDialWatchdog = std::chrono::seconds(5);
constexpr auto kInboundHandshakeLimit = std::chrono::seconds(5);
constexpr auto kLossGrace = std::chrono::seconds(10);
constexpr auto kLossGraceExtension = std::chrono::seconds(5);
constexpr auto kHeartbeatPeriod = std::chrono::milliseconds(250);
constexpr auto kHeartbeatSilenceLimit = std::chrono::seconds(4);
constexpr auto kUnpairDelay = std::chrono::milliseconds(250);
// How long a pairing request waits for the operator of the machine asked.
constexpr auto kOperatorAnswerLimit = std::chrono::seconds(60);
// The asking machine waits a little longer, so that the answer's own way back fits.
constexpr auto kPeerAnswerLimit = kOperatorAnswerLimit + std::chrono::seconds(5);

// The wait before the nth consecutive redial (n from 1): 1, 2, 4, 8, then 8 s.
std::chrono::milliseconds reconnectDelay(int attempt);

struct HostPort {
    QString host;
    quint16 port = 0;
    bool operator==(const HostPort&) const = default;
};
// "host:port" as remembered in the pairing; none for anything else (IPv6 text included).
std::optional<HostPort> parseLastEndpoint(const QString& text);
// "host:port" of a reached peer, the host without a zone.
QString endpointText(const QString& host, quint16 port);

// What the operator of a machine that asked to pair is told when the asked one says to wait.
QString pairWaitText(const QString& peerName, const SyncMessage::PairWait& wait);

// Why a received hello is refused, or none when it is accepted.
std::optional<QString> helloRefusal(const SyncMessage::Hello& hello, SyncRole ownRole);

enum class InboundRoute {
    unpairFromPeer,
    heartbeat,
    hello,
    pairing,
    toOwner,  // the mirror's, through onMessage
    closeUnauthenticated,
};
InboundRoute routeInbound(const SyncMessage& message, bool authenticated);

// What becomes of a waiting inbound connection whose first message takes that route, while
// the link is held by a connection (connecting or connected) or not, and that connection is
// trusted (dialled here, authenticated, or at the operators' question) or not. An unproven
// connection never displaces another: only one that proved the secret displaces a connection
// that has not, and a pairing request, which anyone may send, takes a free link only.
enum class InboundFirstMessage { takeOver, turnAway };
InboundFirstMessage judgeFirstMessage(InboundRoute route, bool linkHeld, bool heldConnectionTrusted);

// What a peer of that build understands.
bool peerTakesUnpair(qint64 peerBuild);
bool peerTakesMirrorControl(qint64 peerBuild);
bool peerTakesPlayHandshake(qint64 peerBuild);

// The candidates the operator may pick: every result with a TXT record that is not this
// machine's own, sorted by name (plain text order, ties keep their order).
QList<SyncPeerCandidate> candidatesFrom(const std::vector<SyncBrowseResult>& results, const QString& ownMachineID);

// The result a Primary redials: the first whose "id" is the peer's, else the first whose
// "name" is; never this machine's own advertisement.
std::optional<SyncBrowseResult> peerResult(const std::vector<SyncBrowseResult>& results, const SyncPairing& pairing,
                                           const QString& ownMachineID);

// The leading decimal digits of a bundle version text; 0 without any.
qint64 buildNumberFrom(const QString& bundleVersion);

// The name this machine advertises: the host name ("ORVELO" without one) and the
// instance suffix.
QString advertisedName(const QString& hostName, const QString& instanceSuffix);

}  // namespace orvelo::SyncLinkRules
