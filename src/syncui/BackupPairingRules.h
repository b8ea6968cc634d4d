#pragma once

// What the Backup page's "Pairing" section shows, decided from the published sync state:
// the role and link faces, when the peer's rows show, the warnings about an older peer
// build, the peer's output compared with this machine's and what the parity row offers,
// the backup's show folder texts, the media status texts, the copy progress texts and
// which media buttons are enabled. Plain values, no widgets.

#include "sync/model/SyncLinkState.h"
#include "sync/model/SyncMessage.h"
#include "sync/model/SyncRole.h"
#include "ui/Tone.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvelo {

// A text and the colour it is drawn in.
struct TonedText {
    QString text;
    Tone tone = Tone::secondary;
    bool operator==(const TonedText&) const = default;
};

// "PRIMARY" in green or "BACKUP" in orange.
TonedText roleFace(SyncRole role);
// The link row's circle colour and text.
TonedText linkFace(SyncLinkState state);

// The peer's build, output and parity rows: only once its hello arrived on a connected link.
bool peerGroupVisible(qint64 peerBuild, SyncLinkState state);

// What an older peer build lacks; none when the peer's build (or the open project) needs no
// warning. The web-page warning speaks of the Backup's build and shows on the Primary only.
std::optional<QString> webPageWarning(SyncRole role, qint64 peerBuild, bool projectHasWebRows);
std::optional<QString> seekWarning(qint64 peerBuild);
std::optional<QString> loopWarning(qint64 peerBuild, bool projectHasLoopTransitions);

// The "Peer output" row: with a snapshot, its one-line label in orange (differs) or green
// (matches) and the differences below it; without one, the kind's name (or "—") alone.
struct PeerOutputFace {
    TonedText line;
    std::optional<QString> detail;
    bool operator==(const PeerOutputFace&) const = default;
};
PeerOutputFace peerOutputFace(const std::optional<SyncMessage::OutputSettingsSnapshot>& peerOutput,
                              const QString& peerOutputKind, const QStringList& differences);

// The parity row: the match button with its explanation, the Backup's note that it has no
// output of the Primary's kind, or nothing.
enum class ParityOffer { matchButton, noOutputText, nothing };
struct ParityRow {
    ParityOffer offer = ParityOffer::nothing;
    QString text;
    bool operator==(const ParityRow&) const = default;
};
ParityRow parityRow(SyncRole role, bool matchable, const QStringList& differences, const QString& peerKind);

// The backup's show folder as this machine sees it (Primary only).
QString remoteFolderPathText(const QString& path);
QString remoteFolderHelpText(const QString& path);
// The folder is this user's home folder or lies inside it; a sibling that merely begins
// with the home folder's name does not count.
bool isInsideHome(const QString& path, const QString& home);
QString ownMachineWarning();

// "Media on backup" without a shared folder: what the Backup last reported.
TonedText backupReportFace(bool reportRan, int present, int missing, SyncLinkState state);
// "Media on backup" with a shared folder: the last scan of it.
QString scanStatusText(bool scanRan, int found, int missing);
TonedText scanStatusFace(bool scanRan, int found, int missing);

// "copying 3/10": the file under way, counted from 1, never past the total.
QString copyingText(int doneFiles, int totalFiles);

struct MediaButtons {
    bool scan = false;
    bool copyMissing = false;
    bool replaceAll = false;
    bool operator==(const MediaButtons&) const = default;
};
MediaButtons mediaButtons(bool isSyncing, bool scanRan, int scanMissing);

}  // namespace orvelo
