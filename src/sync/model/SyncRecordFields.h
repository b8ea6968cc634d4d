/*
 * Ties the members of the message records and of the pairing record to their JSON keys, so the
 * writer and the reader share one list of names and of which members may be missing. A codec
 * passes a visitor and a record to `fields`; the record's type selects the overload, which calls
 * the visitor back for each listed member with the key and a mutable reference. Payloads that are
 * a single value have no such table and are reached through `bareValue`. The two concepts at the
 * end let generic code choose between these forms at compile time.
 */
#pragma once

// Each record's members, named once for both the writer and the reader: a visitor's
// `required(name, field)` and `optional(name, field)` are called in declared order.

#include "sync/model/SyncMessage.h"
#include "sync/model/SyncPairing.h"

namespace orvelo::syncfields {

// The quoted text is the key in the JSON, so the C++ member can be renamed freely but the text
// cannot. A peer that still expects the former key would reject the message if the member is
// required, and would read it as absent if it is optional.
template <typename V>
void fields(V& v, SyncMessage::OutputSettingsSnapshot& r) {
    v.required("kind", r.kind);
    v.required("mode", r.mode);
    v.required("format", r.format);
    v.required("idle", r.idle);
    v.required("keyFill", r.keyFill);
    v.required("keyFillExternal", r.keyFillExternal);
    v.optional("displayName", r.displayName);
    v.optional("displayPixels", r.displayPixels);
}

// Each required member is a condition on the peer: a text without `roleEpoch` is rejected whole,
// while one where `bulkPort` is absent or null still decodes. A member added later has to be
// optional if peers that do not send it are still to be understood.
template <typename V>
void fields(V& v, SyncMessage::Hello& r) {
    v.required("proto", r.proto);
    v.required("minProto", r.minProto);
    v.required("build", r.build);
    v.required("app", r.app);
    v.required("role", r.role);
    v.required("name", r.name);
    v.required("peerID", r.peerID);
    v.required("roleEpoch", r.roleEpoch);
    v.required("outputKind", r.outputKind);
    v.optional("bulkPort", r.bulkPort);
    v.optional("clockPort", r.clockPort);
}

template <typename V>
void fields(V& v, SyncMessage::Heartbeat& r) {
    v.required("role", r.role);
    v.required("outputKind", r.outputKind);
    v.optional("projRev", r.projRev);
    v.required("isPlaying", r.isPlaying);
    v.optional("genlock", r.genlock);
    v.optional("mirroring", r.mirroring);
    v.optional("behindSec", r.behindSec);
    v.optional("output", r.output);
    v.optional("settingsOverrides", r.settingsOverrides);
    v.optional("settingsAttention", r.settingsAttention);
}

template <typename V>
void fields(V& v, SyncMessage::PairIntroduction& r) {
    v.required("name", r.name);
    v.required("build", r.build);
    v.required("peerID", r.peerID);
    v.required("pubKeyHex", r.pubKeyHex);
}
// The cast selects the PairIntroduction table. Without it the call would match this same overload
// exactly and recurse without end. Both pairing messages thus keep the same keys, and a member
// added to the introduction reaches both.
template <typename V>
void fields(V& v, SyncMessage::PairRequest& r) {
    fields(v, static_cast<SyncMessage::PairIntroduction&>(r));
}
template <typename V>
void fields(V& v, SyncMessage::PairResponse& r) {
    fields(v, static_cast<SyncMessage::PairIntroduction&>(r));
}

template <typename V>
void fields(V& v, SyncMessage::PairConfirm& r) {
    v.required("confirmMACHex", r.confirmMACHex);
}

template <typename V>
void fields(V& v, SyncMessage::PairWait& r) {
    v.required("reason", r.reason);
    v.required("retryAfterSec", r.retryAfterSec);
}

template <typename V>
void fields(V& v, SyncMessage::ProjectPush& r) {
    v.required("rev", r.rev);
    v.required("projectName", r.projectName);
    v.required("json", r.json);
    v.optional("projectPath", r.projectPath);
}

template <typename V>
void fields(V& v, SyncMessage::ProjectAck& r) {
    v.required("rev", r.rev);
    v.required("ok", r.ok);
    v.optional("detail", r.detail);
}

template <typename V>
void fields(V& v, SyncMessage::Relay& r) {
    v.required("cmd", r.cmd);
    v.optional("atPrimaryNs", r.atPrimaryNs);
    v.optional("behindSec", r.behindSec);
    v.optional("leadMs", r.leadMs);
    v.optional("handshake", r.handshake);
    v.optional("atWallNs", r.atWallNs);
    v.optional("clipIndex", r.clipIndex);
    v.optional("clipId", r.clipId);
    v.optional("targetClipId", r.targetClipId);
}

template <typename V>
void fields(V& v, SyncMessage::PlayFire& r) {
    v.required("id", r.id);
    v.required("atPrimaryNs", r.atPrimaryNs);
    v.required("atWallNs", r.atWallNs);
}

template <typename V>
void fields(V& v, SyncMessage::FrameMark& r) {
    v.required("frame", r.frame);
    v.required("wallNs", r.wallNs);
    v.required("fps", r.fps);
    v.required("playing", r.playing);
    v.optional("clipIndex", r.clipIndex);
    v.optional("paused", r.paused);
    v.optional("clipId", r.clipId);
}

template <typename V>
void fields(V& v, SyncMessage::MediaManifest::MediaFile& r) {
    v.required("uuid", r.uuid);
    v.required("fileName", r.fileName);
    v.required("size", r.size);
    v.required("mtimeNs", r.mtimeNs);
    v.required("fp", r.fp);
    v.optional("originalPath", r.originalPath);
    v.optional("showRel", r.showRel);
}

// MediaFile has a table of its own above, so a visitor can handle the manifest's entries by
// calling `fields` again for each of them.
template <typename V>
void fields(V& v, SyncMessage::MediaManifest& r) {
    v.required("projectName", r.projectName);
    v.required("files", r.files);
}

template <typename V>
void fields(V& v, SyncMessage::MediaNeed::Want& r) {
    v.required("uuid", r.uuid);
    v.required("offset", r.offset);
}

template <typename V>
void fields(V& v, SyncMessage::MediaNeed& r) {
    v.required("projectName", r.projectName);
    v.required("wants", r.wants);
}

template <typename V>
void fields(V& v, SyncMessage::VerifyResult& r) {
    v.required("present", r.present);
    v.required("missing", r.missing);
    v.required("missingNames", r.missingNames);
}

template <typename V>
void fields(V& v, SyncMessage::MissingReport& r) {
    v.required("projectName", r.projectName);
    v.required("count", r.count);
    v.required("totalBytes", r.totalBytes);
    v.required("names", r.names);
    v.optional("total", r.total);
}

template <typename V>
void fields(V& v, SyncMessage::ResolvedReport& r) {
    v.required("projectName", r.projectName);
    v.required("present", r.present);
    v.required("missing", r.missing);
}

// These keys are also the layout of the saved pairing file. A new required member would make files
// saved before it undecodable, and SyncPairingStore::read would then report them as no pairing
// record; a new optional one leaves them readable.
template <typename V>
void fields(V& v, SyncPairing& r) {
    v.required("peerName", r.peerName);
    v.required("peerID", r.peerID);
    v.required("localID", r.localID);
    v.required("role", r.role);
    v.required("secretHex", r.secretHex);
    v.required("roleEpoch", r.roleEpoch);
    v.optional("lastEndpoint", r.lastEndpoint);
}

// The three cases whose payload is one bare value under "_0" rather than a record.
inline qint64& bareValue(SyncMessage::PlayReady& p) { return p.handshake; }
// The result is a reference to the member and not a copy, so the reader can assign through the
// same function that the writer uses to fetch the value.
inline bool& bareValue(SyncMessage::MediaApprove& p) { return p.approved; }
inline bool& bareValue(SyncMessage::MirrorControl& p) { return p.follow; }

// A type with a field table (any visitor type will do to ask: the tables are templates).
template <typename R>
concept Record = requires(R& record, int& visitor) {
    // An int has no `required`, yet this compiles: the tables return void, so the check needs only
    // their declarations and never instantiates a body. With an `auto` return type it would become
    // a hard error. The qualified name also rules out argument-dependent lookup, so a new table
    // must stand above this concept to be found.
    syncfields::fields(visitor, record);
};
// Holds for the payload types with a `bareValue` overload above. A payload type should satisfy
// this concept or Record but not both, or code that branches on them depends on which it asks
// first.
template <typename P>
concept BarePayload = requires(P& payload) {
    syncfields::bareValue(payload);
};

}  // namespace orvelo::syncfields
