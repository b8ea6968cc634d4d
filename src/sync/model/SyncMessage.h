#pragma once

// The control link's one message type: 23 cases, each with its own payload type, in the
// declared order of the wire format. Plain values, copied freely between threads.

#include "remote/osc/OSCCommand.h"
#include "sync/model/SyncRole.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace orvelo {

// The records are defined outside the message so that their member initialisers are usable
// in its variant; each is reached by its name inside the message (`SyncMessage::Hello`).
namespace syncrecords {

// The output settings of one Mac: the payload of `applyOutputSettings` and a heartbeat member.
struct OutputSettingsSnapshot {
    QString kind;    // "aja", "bmd", "display" or "none"
    QString mode;    // "fixed" or "followSource"
    QString format;  // the output video format setting's text
    QString idle;    // "black", "text" or "image"
    bool keyFill = false;
    bool keyFillExternal = false;
    std::optional<QString> displayName;    // kind "display" with its display found
    std::optional<QString> displayPixels;  // "1920x1080", beside displayName

    bool operator==(const OutputSettingsSnapshot&) const = default;
};

struct Hello {
    qint64 proto = 0;
    qint64 minProto = 0;
    qint64 build = 0;
    QString app;
    SyncRole role = SyncRole::primary;
    QString name;
    QString peerID;
    qint64 roleEpoch = 0;
    QString outputKind;
    std::optional<quint16> bulkPort;
    std::optional<quint16> clockPort;
};

struct Heartbeat {
    SyncRole role = SyncRole::primary;
    QString outputKind;
    std::optional<qint64> projRev;
    bool isPlaying = false;
    std::optional<QString> genlock;
    std::optional<bool> mirroring;
    std::optional<double> behindSec;
    std::optional<OutputSettingsSnapshot> output;
    std::optional<QStringList> settingsOverrides;
    std::optional<QStringList> settingsAttention;
};

// What each side of a pairing exchange says of itself first.
struct PairIntroduction {
    QString name;
    qint64 build = 0;
    QString peerID;
    QString pubKeyHex;
};
struct PairRequest : PairIntroduction {};
struct PairResponse : PairIntroduction {};

struct PairConfirm {
    QString confirmMACHex;
};

// The asked machine's word that it will not take a pairing request now: another request waits
// for its operator ("busy"), or attempts from this address failed too recently ("backoff").
// An older peer does not know the case and closes the link on it, as it would on a refusal.
struct PairWait {
    QString reason;
    qint64 retryAfterSec = 0;
};

struct ProjectPush {
    qint64 rev = 0;
    QString projectName;
    // The project document's JSON text, as UTF-8: it is parsed as bytes on both sides.
    QByteArray json;
    std::optional<QString> projectPath;
};

struct ProjectAck {
    qint64 rev = 0;
    bool ok = false;
    std::optional<QString> detail;
};

struct Relay {
    OSCCommand cmd = OSCCommand::plain(OSCCommand::Case::play);
    std::optional<qint64> atPrimaryNs;
    std::optional<double> behindSec;
    std::optional<double> leadMs;
    std::optional<qint64> handshake;
    std::optional<qint64> atWallNs;
    std::optional<qint64> clipIndex;
    // The ids of the Primary's loaded row and of the row the command loads (a load by number,
    // the next or previous clip): a Backup whose playlist awaits a push may number its rows
    // otherwise.
    std::optional<QString> clipId;
    std::optional<QString> targetClipId;
};

// The play handshake number the Backup is ready for.
struct PlayReady {
    qint64 handshake = 0;
};

struct PlayFire {
    qint64 id = 0;
    qint64 atPrimaryNs = 0;
    qint64 atWallNs = 0;
};

struct FrameMark {
    qint64 frame = 0;
    qint64 wallNs = 0;
    double fps = 0;
    bool playing = false;
    std::optional<qint64> clipIndex;
    std::optional<bool> paused;
    // The id of the Primary's row: its index may not yet name the same row on a Backup
    // whose playlist awaits a push.
    std::optional<QString> clipId;
};

struct MediaManifest {
    struct MediaFile {
        QString uuid;
        QString fileName;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        QString fp;
        std::optional<QString> originalPath;
        std::optional<QString> showRel;
    };
    QString projectName;
    std::vector<MediaFile> files;
};

// Legacy: read, never sent.
struct MediaNeed {
    struct Want {
        QString uuid;
        qint64 offset = 0;
    };
    QString projectName;
    std::vector<Want> wants;
};

struct CheckUpdates {};
struct VerifyMedia {};  // legacy

// Legacy: read, never sent.
struct VerifyResult {
    qint64 present = 0;
    qint64 missing = 0;
    QStringList missingNames;
};

// Legacy: read, never sent.
struct MissingReport {
    QString projectName;
    qint64 count = 0;
    qint64 totalBytes = 0;
    QStringList names;
    std::optional<qint64> total;
};

// Legacy: read, never sent.
struct MediaApprove {
    bool approved = false;
};

// True asks the Backup to follow the Primary, false to stop following.
struct MirrorControl {
    bool follow = false;
};

struct Unpair {};

struct ResolvedReport {
    QString projectName;
    QStringList present;
    QStringList missing;
};

}  // namespace syncrecords

struct SyncMessage {
    using OutputSettingsSnapshot = syncrecords::OutputSettingsSnapshot;
    using Hello = syncrecords::Hello;
    using Heartbeat = syncrecords::Heartbeat;
    using PairIntroduction = syncrecords::PairIntroduction;
    using PairRequest = syncrecords::PairRequest;
    using PairResponse = syncrecords::PairResponse;
    using PairConfirm = syncrecords::PairConfirm;
    using ProjectPush = syncrecords::ProjectPush;
    using ProjectAck = syncrecords::ProjectAck;
    using Relay = syncrecords::Relay;
    using PlayReady = syncrecords::PlayReady;
    using PlayFire = syncrecords::PlayFire;
    using FrameMark = syncrecords::FrameMark;
    using MediaManifest = syncrecords::MediaManifest;
    using MediaNeed = syncrecords::MediaNeed;
    using CheckUpdates = syncrecords::CheckUpdates;
    using VerifyMedia = syncrecords::VerifyMedia;
    using VerifyResult = syncrecords::VerifyResult;
    using MissingReport = syncrecords::MissingReport;
    using MediaApprove = syncrecords::MediaApprove;
    using MirrorControl = syncrecords::MirrorControl;
    using Unpair = syncrecords::Unpair;
    using ResolvedReport = syncrecords::ResolvedReport;
    using PairWait = syncrecords::PairWait;

    // One alternative per case, in the wire format's declared case order.
    using Payload = std::variant<Hello, Heartbeat, PairRequest, PairResponse, PairConfirm, ProjectPush, ProjectAck,
                                 Relay, PlayReady, PlayFire, FrameMark, MediaManifest, MediaNeed, CheckUpdates,
                                 VerifyMedia, VerifyResult, MissingReport, MediaApprove, MirrorControl, Unpair,
                                 ResolvedReport, OutputSettingsSnapshot, PairWait>;
    static constexpr std::size_t kCaseCount = std::variant_size_v<Payload>;

    Payload payload;
};

// The case's name, which is also its JSON member name ("hello", "project", "applyOutputSettings").
const char* caseName(const SyncMessage& message);
// The name of the case at a position of the declared order.
const char* caseNameAt(std::size_t index);

}  // namespace orvelo
