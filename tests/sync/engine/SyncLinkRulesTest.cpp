/*
 * Checks the decisions the sync link takes from plain values: when to redial, which endpoint text
 * to dial, which hello to refuse, where an inbound message goes and which discovered machine is
 * the peer. Each rule is called directly and its return value compared, so no engine, socket or
 * clock is set up here. Many tests walk a table of cases and stream the case's own input or name
 * into the failure text. The rules feed one another: a route from routeInbound is an input to
 * judgeFirstMessage, and build numbers decide the feature gates.
 */
#include "sync/engine/SyncLinkRules.h"

#include <gtest/gtest.h>

namespace orvelo {
namespace {

using namespace SyncLinkRules;
using Txt = std::vector<std::pair<QString, QString>>;

// Attempts count from 1 and the delay doubles from one second: attempt 3 gives 4000 ms and attempt
// 4 gives 8000 ms. Attempt 5 would double to 16000 ms but stays at the 8000 ms cap.
TEST(SyncLinkRules, RedialsBackOffToEightSeconds) {
    const std::vector<int> expectedMs{1000, 2000, 4000, 8000, 8000, 8000};
    for (int attempt = 1; attempt <= 6; ++attempt)
        EXPECT_EQ(reconnectDelay(attempt).count(), expectedMs[static_cast<size_t>(attempt - 1)]) << attempt;
}

// Text that is not exactly one host and one port from 1 to 65535 gives nullopt, so a damaged or
// ambiguous remembered endpoint is not dialled.
TEST(SyncLinkRules, OnlyAHostAndAPortAreDialledFromTheRememberedEndpoint) {
    struct Case {
        const char* text;
        std::optional<HostPort> expected;
    };
    // The zone after "%" is cut off, so "fe80-host%en0:7000" yields host "fe80-host" and port
    // 7000. A second colon refuses the text: "fe80::1:42125" could be an address with a port or an
    // address alone. "+80" is refused although a lenient number parser would read it as 80.
    const Case cases[] = {
        {"10.0.0.5:42125", HostPort{"10.0.0.5", 42125}},
        {"fe80-host%en0:7000", HostPort{"fe80-host", 7000}},
        {"10.0.0.5:", std::nullopt},
        {"10.0.0.5:abc", std::nullopt},
        {"10.0.0.5:70000", std::nullopt},
        {"10.0.0.5:0", std::nullopt},
        {"10.0.0.5:+80", std::nullopt},
        {"fe80::1:42125", std::nullopt},
        {"::1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseLastEndpoint(QString::fromUtf8(c.text)), c.expected) << c.text;
    // Writing drops the zone just as reading does, so the stored text does not depend on the local
    // interface name.
    EXPECT_EQ(endpointText("192.168.1.4%eth0", 51000), "192.168.1.4:51000");
}

// A hello passes only if the protocol ranges of both sides overlap and the two roles differ;
// otherwise the refusal is the text for the operator.
TEST(SyncLinkRules, HellosOfAnotherProtocolOrTheSameRoleAreRefused) {
    // The name is fixed to the one written into protocolText below; change both together.
    const auto hello = [](qint64 proto, qint64 minProto, SyncRole role) {
        SyncMessage::Hello h;
        h.proto = proto;
        h.minProto = minProto;
        h.role = role;
        h.name = QStringLiteral("Stage Left");
        return h;
    };
    const QString protocolText = QStringLiteral(
        "This computer runs sync protocol 1 but Stage Left runs %1. Update both machines (ORVELO → Check for "
        "Updates…) and reconnect.");
    struct Case {
        qint64 proto, minProto;
        SyncRole peerRole, ownRole;
        std::optional<QString> refusal;
    };
    // This side runs protocol 1. A peer at 2 that still accepts 1 passes, a peer whose minProto is
    // 2 is refused, and so is one that only reaches 0. The number put into the text is the peer's
    // proto, not its minProto.
    const Case cases[] = {
        {1, 1, SyncRole::backup, SyncRole::primary, std::nullopt},
        {2, 1, SyncRole::backup, SyncRole::primary, std::nullopt},
        {1, 2, SyncRole::backup, SyncRole::primary, protocolText.arg(1)},
        {0, 0, SyncRole::primary, SyncRole::backup, protocolText.arg(0)},
        {1, 1, SyncRole::primary, SyncRole::primary,
         QStringLiteral("Both machines claim the primary role — re-pair to fix which machine leads.")},
        {1, 1, SyncRole::backup, SyncRole::backup,
         QStringLiteral("Both machines claim the backup role — re-pair to fix which machine leads.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helloRefusal(hello(c.proto, c.minProto, c.peerRole), c.ownRole), c.refusal)
            << c.proto << "/" << c.minProto;
}

// Without authentication the three pairing messages go to the pairing route and the other listed
// ones close the connection. Once authenticated, pairing messages go to the owner like ordinary
// traffic. Add a row here for a new message type, so that its unauthenticated route is a
// deliberate choice.
TEST(SyncLinkRules, OnlyThePairingMessagesMayArriveUnauthenticated) {
    struct Case {
        SyncMessage message;
        InboundRoute authenticated;
        InboundRoute unauthenticated;
    };
    const Case cases[] = {
        {{SyncMessage::Unpair{}}, InboundRoute::unpairFromPeer, InboundRoute::closeUnauthenticated},
        {{SyncMessage::Heartbeat{}}, InboundRoute::heartbeat, InboundRoute::closeUnauthenticated},
        {{SyncMessage::Hello{}}, InboundRoute::hello, InboundRoute::closeUnauthenticated},
        {{SyncMessage::PairRequest{}}, InboundRoute::toOwner, InboundRoute::pairing},
        {{SyncMessage::PairResponse{}}, InboundRoute::toOwner, InboundRoute::pairing},
        {{SyncMessage::PairConfirm{}}, InboundRoute::toOwner, InboundRoute::pairing},
        {{SyncMessage::CheckUpdates{}}, InboundRoute::toOwner, InboundRoute::closeUnauthenticated},
        {{SyncMessage::OutputSettingsSnapshot{}}, InboundRoute::toOwner, InboundRoute::closeUnauthenticated},
        // What starts or moves a player never comes from a peer that has not proved the secret.
        {{SyncMessage::Relay{}}, InboundRoute::toOwner, InboundRoute::closeUnauthenticated},
        {{SyncMessage::PlayFire{}}, InboundRoute::toOwner, InboundRoute::closeUnauthenticated},
        {{SyncMessage::PlayReady{}}, InboundRoute::toOwner, InboundRoute::closeUnauthenticated},
        {{SyncMessage::FrameMark{}}, InboundRoute::toOwner, InboundRoute::closeUnauthenticated},
        {{SyncMessage::MirrorControl{}}, InboundRoute::toOwner, InboundRoute::closeUnauthenticated},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(routeInbound(c.message, true), c.authenticated) << caseName(c.message);
        EXPECT_EQ(routeInbound(c.message, false), c.unauthenticated) << caseName(c.message);
    }
}

// Decides whether a new connection replaces the current one, judged by its first message. A proven
// connection is not displaced. An unproven one gives way to an authenticated message but not to
// another pairing request, so a second asker cannot push out a pairing in progress.
TEST(SyncLinkRules, AnInboundConnectionsFirstMessageTakesTheLinkOnlyFromOneThatProvedLess) {
    using enum InboundFirstMessage;
    struct Case {
        const char* name;
        InboundRoute route;
        bool linkHeld;
        bool heldTrusted;
        InboundFirstMessage outcome;
    };
    // heldTrusted says something only while linkHeld is true, so the free-link rows leave it
    // false. The last row shows that a free link alone is not enough: an unauthenticated frame is
    // turned away even then.
    const Case cases[] = {
        {"a hello on a free link", InboundRoute::hello, false, false, takeOver},
        {"a hello past an unproven connection", InboundRoute::hello, true, false, takeOver},
        {"a hello against a proven one", InboundRoute::hello, true, true, turnAway},
        {"any authenticated message past an unproven connection", InboundRoute::toOwner, true, false, takeOver},
        {"a pairing request on a free link", InboundRoute::pairing, false, false, takeOver},
        {"a pairing request against an unproven connection", InboundRoute::pairing, true, false, turnAway},
        {"a pairing request against a proven one", InboundRoute::pairing, true, true, turnAway},
        {"an unauthenticated frame on a free link", InboundRoute::closeUnauthenticated, false, false, turnAway},
    };
    for (const Case& c : cases) EXPECT_EQ(judgeFirstMessage(c.route, c.linkHeld, c.heldTrusted), c.outcome) << c.name;
}

// Rows stand on both sides of each threshold: 166 and 167 for unpair and mirror control, 279 and
// 280 for the play handshake. Build 0, which buildNumberFrom returns for text without leading
// digits, keeps all three gates closed.
TEST(SyncLinkRules, FeatureGatesOpenAtTheirBuilds) {
    struct Case {
        qint64 build;
        bool unpair, mirrorControl, playHandshake;
    };
    const Case cases[] = {
        {0, false, false, false}, {166, false, false, false}, {167, true, true, false},
        {279, true, true, false}, {280, true, true, true},    {320, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(peerTakesUnpair(c.build), c.unpair) << c.build;
        EXPECT_EQ(peerTakesMirrorControl(c.build), c.mirrorControl) << c.build;
        EXPECT_EQ(peerTakesPlayHandshake(c.build), c.playHandshake) << c.build;
    }
}

// Builds one discovered service. A nullopt txt stands for a service without a record, which
// differs from a record lacking some keys. Tests that must tell results apart pass different
// ports.
SyncBrowseResult result(const QString& service, std::optional<Txt> txt, quint16 port = 42125) {
    return {service + QStringLiteral("@eth0"), QStringLiteral("10.0.0.9"), port, std::move(txt)};
}

// Six results become four candidates: the one carrying the own id and the one without a record are
// dropped.
TEST(SyncLinkRules, CandidatesAreNamedFromTheirRecordAndSortedByPlainText) {
    const std::vector<SyncBrowseResult> results{
        result("bravo", Txt{{"name", "Bravo"}, {"build", "320"}, {"id", "B"}}),
        result("self", Txt{{"name", "Aardvark"}, {"id", "OWN"}}),
        result("lower", Txt{{"name", "alpha"}, {"id", "a"}}),
        result("no txt", std::nullopt),
        result("upper", Txt{{"name", "Alpha"}}),
        result("anonymous", Txt{{"build", "12"}}),
    };
    const QList<SyncPeerCandidate> candidates = candidatesFrom(results, QStringLiteral("OWN"));
    QStringList names, builds;
    for (const SyncPeerCandidate& candidate : candidates) {
        names << candidate.name;
        builds << candidate.build;
        EXPECT_EQ(candidate.id, candidate.endpointDescription);
    }
    // Plain comparison puts capitals before small letters, so "ORVELO", the name given to the
    // record without one, sorts ahead of "alpha".
    EXPECT_EQ(names, (QStringList{"Alpha", "Bravo", "ORVELO", "alpha"}));
    // Runs parallel to names; "?" stands where the record had no build.
    EXPECT_EQ(builds, (QStringList{"?", "320", "12", "?"}));
    EXPECT_EQ(candidates[1].id, "bravo@eth0");
}

// An id match wins over a name match, and the name is used only when no result carries the peer's
// id.
TEST(SyncLinkRules, APrimaryRedialsItsPeerByIdBeforeNameAndNeverItself) {
    SyncPairing pairing;
    pairing.peerName = QStringLiteral("Stage Right");
    pairing.peerID = QStringLiteral("PEER");
    // Reduces the chosen result to its port, which identifies it in the expectations below.
    const auto portOf = [&](const std::vector<SyncBrowseResult>& results) -> std::optional<quint16> {
        const auto found = peerResult(results, pairing, QStringLiteral("OWN"));
        return found ? std::optional<quint16>(found->port) : std::nullopt;
    };
    // The first result has the right name but another id; the renamed second one has the stored id
    // and is chosen.
    EXPECT_EQ(portOf({result("a", Txt{{"name", "Stage Right"}, {"id", "OTHER"}}, 1),
                      result("b", Txt{{"name", "Renamed"}, {"id", "PEER"}}, 2)}),
              2);
    // No result has the id PEER, so the name decides. The own advertisement matches by name too
    // but is skipped, which leaves port 2.
    EXPECT_EQ(portOf({result("own", Txt{{"name", "Stage Right"}, {"id", "OWN"}}, 1),
                      result("b", Txt{{"name", "Stage Right"}, {"id", "X"}}, 2)}),
              2);
    EXPECT_EQ(portOf({result("own", Txt{{"name", "Stage Right"}, {"id", "OWN"}}, 1)}), std::nullopt);
    EXPECT_EQ(portOf({result("none", std::nullopt, 1)}), std::nullopt);
}

// Reading stops at the first character that is not a digit, so "163b2" gives 163. Text without
// leading digits gives 0 and not an error.
TEST(SyncLinkRules, TheBuildNumberIsTheLeadingDigitsOfTheBuildText) {
    EXPECT_EQ(buildNumberFrom("163"), 163);
    EXPECT_EQ(buildNumberFrom("163b2"), 163);
    EXPECT_EQ(buildNumberFrom("b2"), 0);
    EXPECT_EQ(buildNumberFrom(""), 0);
    EXPECT_EQ(advertisedName("", ""), "ORVELO");
    // The suffix is appended as it stands, including its leading space.
    EXPECT_EQ(advertisedName("studio-a", " (2)"), "studio-a (2)");
}

}  // namespace
}  // namespace orvelo
