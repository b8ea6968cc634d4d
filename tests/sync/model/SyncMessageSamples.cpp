/*
 * Builds fixed pairs of a sync message and its JSON text for the tests of writing and reading. The
 * message side and the text side are typed out separately, neither computed from the other, so a
 * codec error cannot cancel itself out. Larger payloads come from small builder functions, and the
 * rest are written in place in the returned list. The output settings record is used in two
 * samples, once nested in a heartbeat and once as a payload of its own, so its builder and its
 * text constant must change together.
 */
#include "SyncMessageSamples.h"

namespace orvelo::test {

namespace {

using Msg = SyncMessage;
using Case = OSCCommand::Case;

Msg::Hello hello() {
    return {.proto = 1,
            .minProto = 1,
            .build = 412,
            .app = QStringLiteral("4.1.2"),
            .role = SyncRole::backup,
            .name = QStringLiteral("Régie \"B\" 2"),
            .peerID = QStringLiteral("7A0C-B"),
            .roleEpoch = 3,
            .outputKind = QStringLiteral("bmd"),
            .bulkPort = 0,
            .clockPort = 65535};
}

// Fills the optional members that the short heartbeat sample leaves unset. A set optional is
// written even when its value looks empty: mirroring comes out as false and settingsAttention as
// [], which a reader can tell apart from a member that is absent.
Msg::Heartbeat fullHeartbeat() {
    return {.role = SyncRole::backup,
            .outputKind = QStringLiteral("display"),
            .projRev = 7,
            .isPlaying = true,
            .genlock = QStringLiteral("locked:1080p25"),
            .mirroring = false,
            .behindSec = 0.5,
            .output = displaySnapshot(),
            .settingsOverrides = QStringList{QStringLiteral("Audio output"), QStringLiteral("Idle image")},
            .settingsAttention = QStringList{}};
}

// The two entries cover a file with its optional paths and one without them. Their order matters,
// because the expected text lists the files in the order they are pushed here.
Msg::MediaManifest manifest() {
    Msg::MediaManifest manifest{.projectName = QStringLiteral("Gala")};
    // The modification time needs a true 64-bit integer path. At about 1.7e18 neighbouring doubles
    // are 256 apart, so passing 1700000000123456789 through a double would change its last digits
    // and break the comparison.
    manifest.files.push_back({.uuid = QStringLiteral("U1"),
                              .fileName = QStringLiteral("opener.mov"),
                              .size = 1048576,
                              .mtimeNs = 1700000000123456789,
                              .fp = QStringLiteral("ab12"),
                              .originalPath = QStringLiteral("/shows/Gala/opener.mov"),
                              .showRel = QStringLiteral("Gala/opener.mov")});
    // Required members keep their place even with edge values: a size of 0, a negative time and an
    // empty fp are written as 0, -5 and "". The unset originalPath and showRel leave no trace in
    // the text, not even a null.
    manifest.files.push_back({.uuid = QStringLiteral("U2"),
                              .fileName = QStringLiteral("loop.mp4"),
                              .size = 0,
                              .mtimeNs = -5,
                              .fp = QStringLiteral("")});
    return manifest;
}

}  // namespace

// Has external linkage, unlike the builders above, and its declaration in the header lets
// fullHeartbeat() call it before this definition. The values must agree with snapshotJson in
// syncMessageSamples(). keyFill and keyFillExternal differ on purpose of the check: if the codec
// swapped the two, the text would no longer match.
Msg::OutputSettingsSnapshot displaySnapshot() {
    return {.kind = QStringLiteral("display"),
            .mode = QStringLiteral("fixed"),
            .format = QStringLiteral("hd1080p25"),
            .idle = QStringLiteral("image"),
            .keyFill = false,
            .keyFillExternal = true,
            .displayName = QStringLiteral("DELL U2720Q"),
            .displayPixels = QStringLiteral("3840x2160")};
}

// Builds a new vector on each call, so a test may change its copy without affecting another. The
// texts are compared with what the codec writes byte for byte, so member order, spacing and number
// format all count. Several numbers test the width of integers: 8589934592 is 2^33 and does not
// fit in 32 bits, and a wallNs of 1700000000000000001 would lose its final 1 in a double. Among
// the doubles, an fps of 25 is written without a fraction and 29.97 without extra digits.
std::vector<SyncMessageSample> syncMessageSamples() {
    // The bare record, without a case name or "_0" around it, so that it can be spliced in both as
    // the heartbeat's "output" member and as the whole payload of applyOutputSettings. It must
    // stay one complete object, from its opening to its closing brace.
    const QByteArray snapshotJson =
        R"({"kind":"display","mode":"fixed","format":"hd1080p25","idle":"image","keyFill":false,)"
        R"("keyFillExternal":true,"displayName":"DELL U2720Q","displayPixels":"3840x2160"})";
    // The pairing request and response have the same four member names in their text, so only the
    // case name around the record tells them apart. Their differing names, peer IDs and keys make
    // a mix-up of the two visible.
    Msg::PairRequest request;
    request.name = QStringLiteral("Studio A");
    request.build = 412;
    request.peerID = QStringLiteral("7A0C-A");
    request.pubKeyHex = QStringLiteral("00ff");
    // A build of 0 is still written, since build is a required member here and zero does not mean
    // absent.
    Msg::PairResponse response;
    response.name = QStringLiteral("Studio B");
    response.build = 0;
    response.peerID = QStringLiteral("7A0C-B");
    response.pubKeyHex = QStringLiteral("ff00");

    // Expected texts are raw strings, so a backslash in them is a real byte of the JSON. In the
    // project sample the json bytes hold a\\b; they travel as a JSON string, so their quotes
    // become \" and the two backslashes become four. Adjacent literals are joined before any + is
    // applied, which leaves a QByteArray as one operand where snapshotJson is spliced in. Unset
    // optionals vanish, down to the empty object of autonext without a flag, while a required
    // empty list stays as "names":[].
    return {
        {"hello",
         {hello()},
         R"({"hello":{"_0":{"proto":1,"minProto":1,"build":412,"app":"4.1.2","role":"backup",)"
         R"("name":"Régie \"B\" 2","peerID":"7A0C-B","roleEpoch":3,"outputKind":"bmd","bulkPort":0,)"
         R"("clockPort":65535}}})"},
        {"hello without ports",
         {Msg::Hello{.proto = 2, .minProto = 1, .app = QStringLiteral("?"), .name = QStringLiteral("ORVELO")}},
         R"({"hello":{"_0":{"proto":2,"minProto":1,"build":0,"app":"?","role":"primary","name":"ORVELO",)"
         R"("peerID":"","roleEpoch":0,"outputKind":""}}})"},
        {"heartbeat",
         {fullHeartbeat()},
         R"({"heartbeat":{"_0":{"role":"backup","outputKind":"display","projRev":7,"isPlaying":true,)"
         R"("genlock":"locked:1080p25","mirroring":false,"behindSec":0.5,"output":)" +
             snapshotJson + R"(,"settingsOverrides":["Audio output","Idle image"],"settingsAttention":[]}}})"},
        {"heartbeat with only its required members",
         {Msg::Heartbeat{.role = SyncRole::primary, .outputKind = QStringLiteral("none"), .isPlaying = false}},
         R"({"heartbeat":{"_0":{"role":"primary","outputKind":"none","isPlaying":false}}})"},
        {"pairRequest",
         {request},
         R"({"pairRequest":{"_0":{"name":"Studio A","build":412,"peerID":"7A0C-A","pubKeyHex":"00ff"}}})"},
        {"pairResponse",
         {response},
         R"({"pairResponse":{"_0":{"name":"Studio B","build":0,"peerID":"7A0C-B","pubKeyHex":"ff00"}}})"},
        {"pairConfirm",
         {Msg::PairConfirm{QStringLiteral("c0ffee")}},
         R"({"pairConfirm":{"_0":{"confirmMACHex":"c0ffee"}}})"},
        {"project",
         {Msg::ProjectPush{.rev = 12,
                           .projectName = QStringLiteral("Gala"),
                           .json = QByteArray(R"({"name":"Gala","clips":["a\\b"]})"),
                           .projectPath = QStringLiteral("/shows/Gala.orvelo")}},
         R"({"project":{"_0":{"rev":12,"projectName":"Gala","json":"{\"name\":\"Gala\",\"clips\":[\"a\\\\b\"]}",)"
         R"("projectPath":"/shows/Gala.orvelo"}}})"},
        {"project without a file",
         {Msg::ProjectPush{.rev = 1, .projectName = QStringLiteral("Untitled"), .json = "{}"}},
         R"({"project":{"_0":{"rev":1,"projectName":"Untitled","json":"{}"}}})"},
        {"projectAck", {Msg::ProjectAck{.rev = 12, .ok = true}}, R"({"projectAck":{"_0":{"rev":12,"ok":true}}})"},
        {"projectAck failed",
         {Msg::ProjectAck{.rev = 13, .ok = false, .detail = QStringLiteral("undecodable project")}},
         R"({"projectAck":{"_0":{"rev":13,"ok":false,"detail":"undecodable project"}}})"},
        {"relay scheduled",
         {Msg::Relay{.cmd = OSCCommand::withNumber(Case::gotoSeconds, 12.5),
                     .atPrimaryNs = 5000000000,
                     .leadMs = 200,
                     .atWallNs = 1700000000000000000,
                     .clipIndex = 3}},
         R"({"relay":{"_0":{"cmd":{"gotoSeconds":{"_0":12.5}},"atPrimaryNs":5000000000,"leadMs":200,)"
         R"("atWallNs":1700000000000000000,"clipIndex":3}}})"},
        {"relay delayed follow",
         {Msg::Relay{.cmd = OSCCommand::withFlag(Case::loop, true),
                     .atPrimaryNs = 1,
                     .behindSec = 2.25,
                     .atWallNs = 2,
                     .clipIndex = 1}},
         R"({"relay":{"_0":{"cmd":{"loop":{"_0":true}},"atPrimaryNs":1,"behindSec":2.25,"atWallNs":2,)"
         R"("clipIndex":1}}})"},
        {"relay handshake play",
         {Msg::Relay{.cmd = OSCCommand::plain(Case::play), .handshake = 9, .clipIndex = 2}},
         R"({"relay":{"_0":{"cmd":{"play":{}},"handshake":9,"clipIndex":2}}})"},
        {"relay best effort",
         {Msg::Relay{.cmd = OSCCommand::withFlag(Case::autonext, std::nullopt)}},
         R"({"relay":{"_0":{"cmd":{"autonext":{}}}}})"},
        {"relay load by name",
         {Msg::Relay{.cmd = OSCCommand::withText(Case::loadName, QStringLiteral("Act 2"))}},
         R"({"relay":{"_0":{"cmd":{"loadName":{"_0":"Act 2"}}}}})"},
        {"relay load by index",
         {Msg::Relay{.cmd = OSCCommand::withInteger(Case::loadIndex, 4)}},
         R"({"relay":{"_0":{"cmd":{"loadIndex":{"_0":4}}}}})"},
        {"relay load by index with the rows' ids",
         {Msg::Relay{.cmd = OSCCommand::withInteger(Case::loadIndex, 4),
                     .clipIndex = 1,
                     .clipId = QStringLiteral("0B7D5E8A-3C1F-4A52-9D6E-1F2A3B4C5D6E"),
                     .targetClipId = QStringLiteral("5A6B7C8D-1E2F-4A3B-8C9D-0E1F2A3B4C5D")}},
         R"({"relay":{"_0":{"cmd":{"loadIndex":{"_0":4}},"clipIndex":1,)"
         R"("clipId":"0B7D5E8A-3C1F-4A52-9D6E-1F2A3B4C5D6E","targetClipId":"5A6B7C8D-1E2F-4A3B-8C9D-0E1F2A3B4C5D"}}})"},
        {"playReady", {Msg::PlayReady{4}}, R"({"playReady":{"_0":4}})"},
        {"playFire",
         {Msg::PlayFire{.id = 4, .atPrimaryNs = 123456789012, .atWallNs = 1700000000999999999}},
         R"({"playFire":{"_0":{"id":4,"atPrimaryNs":123456789012,"atWallNs":1700000000999999999}}})"},
        {"frameMark",
         {Msg::FrameMark{.frame = 1801,
                         .wallNs = 1700000000000000001,
                         .fps = 29.97,
                         .playing = true,
                         .clipIndex = 2,
                         .paused = false,
                         .clipId = QStringLiteral("0B7D5E8A-3C1F-4A52-9D6E-1F2A3B4C5D6E")}},
         R"({"frameMark":{"_0":{"frame":1801,"wallNs":1700000000000000001,"fps":29.97,)"
         R"("playing":true,"clipIndex":2,"paused":false,"clipId":"0B7D5E8A-3C1F-4A52-9D6E-1F2A3B4C5D6E"}}})"},
        {"frameMark without a clip",
         {Msg::FrameMark{.frame = 0, .wallNs = 0, .fps = 25, .playing = false}},
         R"({"frameMark":{"_0":{"frame":0,"wallNs":0,"fps":25,"playing":false}}})"},
        {"mediaManifest",
         {manifest()},
         R"({"mediaManifest":{"_0":{"projectName":"Gala","files":[{"uuid":"U1","fileName":"opener.mov",)"
         R"("size":1048576,"mtimeNs":1700000000123456789,"fp":"ab12","originalPath":"/shows/Gala/opener.mov",)"
         R"("showRel":"Gala/opener.mov"},{"uuid":"U2","fileName":"loop.mp4","size":0,"mtimeNs":-5,"fp":""}]}}})"},
        {"mediaNeed",
         {Msg::MediaNeed{.projectName = QStringLiteral("Gala"),
                         .wants = {{QStringLiteral("U1"), 0}, {QStringLiteral("U2"), 4096}}}},
         R"({"mediaNeed":{"_0":{"projectName":"Gala","wants":[{"uuid":"U1","offset":0},)"
         R"({"uuid":"U2","offset":4096}]}}})"},
        {"checkUpdates", {Msg::CheckUpdates{}}, R"({"checkUpdates":{}})"},
        {"verifyMedia", {Msg::VerifyMedia{}}, R"({"verifyMedia":{}})"},
        {"verifyMediaResult",
         {Msg::VerifyResult{.present = 3, .missing = 1, .missingNames = {QStringLiteral("loop.mp4")}}},
         R"({"verifyMediaResult":{"_0":{"present":3,"missing":1,"missingNames":["loop.mp4"]}}})"},
        {"mediaMissing",
         {Msg::MissingReport{.projectName = QStringLiteral("Gala"),
                             .count = 2,
                             .totalBytes = 8589934592,
                             .names = {QStringLiteral("a.mov"), QStringLiteral("b.mov")},
                             .total = 5}},
         R"({"mediaMissing":{"_0":{"projectName":"Gala","count":2,"totalBytes":8589934592,)"
         R"("names":["a.mov","b.mov"],"total":5}}})"},
        {"mediaMissing without total",
         {Msg::MissingReport{.projectName = QStringLiteral("Gala"), .count = 0, .totalBytes = 0}},
         R"({"mediaMissing":{"_0":{"projectName":"Gala","count":0,"totalBytes":0,"names":[]}}})"},
        {"mediaApprove", {Msg::MediaApprove{true}}, R"({"mediaApprove":{"_0":true}})"},
        {"mirrorControl", {Msg::MirrorControl{false}}, R"({"mirrorControl":{"_0":false}})"},
        {"unpair", {Msg::Unpair{}}, R"({"unpair":{}})"},
        {"mediaResolved",
         {Msg::ResolvedReport{.projectName = QStringLiteral("Gala"),
                              .present = {QStringLiteral("U1")},
                              .missing = {QStringLiteral("U2"), QStringLiteral("U3")}}},
         R"({"mediaResolved":{"_0":{"projectName":"Gala","present":["U1"],"missing":["U2","U3"]}}})"},
        {"applyOutputSettings", {displaySnapshot()}, R"({"applyOutputSettings":{"_0":)" + snapshotJson + "}}"},
        {"applyOutputSettings of a card",
         {Msg::OutputSettingsSnapshot{.kind = QStringLiteral("aja"),
                                      .mode = QStringLiteral("followSource"),
                                      .format = QStringLiteral("uhd2160p2997"),
                                      .idle = QStringLiteral("black"),
                                      .keyFill = true,
                                      .keyFillExternal = false}},
         R"({"applyOutputSettings":{"_0":{"kind":"aja","mode":"followSource","format":"uhd2160p2997",)"
         R"("idle":"black","keyFill":true,"keyFillExternal":false}}})"},
        {"pairWait",
         {Msg::PairWait{QStringLiteral("busy"), 42}},
         R"({"pairWait":{"_0":{"reason":"busy","retryAfterSec":42}}})"},
    };
}

}  // namespace orvelo::test
