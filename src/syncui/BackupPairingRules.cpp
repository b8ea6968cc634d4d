/*
 * Decides the wording, colour and availability of what the page says about a paired machine: role,
 * link, build warnings, output comparison, folder and media counts. Every function works from its
 * arguments and returns a value, with no state in between. An empty optional means that nothing is
 * to be shown, and a tone travels with its text so that the two cannot disagree. Callers supply
 * facts already gathered, such as the list of output differences.
 */
#include "syncui/BackupPairingRules.h"

#include "sync/parity/OutputParity.h"
#include "syncui/PeerOutputComparison.h"

#include <algorithm>

namespace orvelo {
namespace {

// The first peer builds that show web pages, seek to the exact frame and loop with the
// transition.
constexpr qint64 kWebPagesBuild = 301;
constexpr qint64 kExactSeekBuild = 307;
constexpr qint64 kLoopTransitionBuild = 317;

// Shared by the Backup's report and the local scan, so that both counts read alike.
QString mediaCountsText(int found, int missing) {
    return QString::number(found) + QStringLiteral(" found · ") + QString::number(missing) + QStringLiteral(" missing");
}

}  // namespace

TonedText roleFace(SyncRole role) {
    return role == SyncRole::primary ? TonedText{QStringLiteral("PRIMARY"), Tone::green}
                                     : TonedText{QStringLiteral("BACKUP"), Tone::orange};
}

// Without a default label the compiler can point out an enumerator that is not handled. The lost
// state leaves the switch and takes the return below, which also gives any unexpected value a
// visible result.
TonedText linkFace(SyncLinkState state) {
    switch (state) {
    case SyncLinkState::disabled: return {QStringLiteral("Off"), Tone::gray};
    case SyncLinkState::searching: return {QStringLiteral("Searching…"), Tone::orange};
    case SyncLinkState::connecting: return {QStringLiteral("Connecting…"), Tone::orange};
    case SyncLinkState::connected: return {QStringLiteral("Connected"), Tone::green};
    case SyncLinkState::lost: break;
    }
    return {QStringLiteral("LINK LOST"), Tone::red};
}

// A build below 1 counts as not reported. The three warnings below do not test for that
// themselves: 0 is under each threshold, so it would be treated as an old build.
bool peerGroupVisible(qint64 peerBuild, SyncLinkState state) {
    return peerBuild >= 1 && state == SyncLinkState::connected;
}

// Needs all three: this machine is the Primary, the peer's build is below 301 and the project has
// web rows. Build 300 warns, 301 does not.
std::optional<QString> webPageWarning(SyncRole role, qint64 peerBuild, bool projectHasWebRows) {
    if (role != SyncRole::primary || peerBuild >= kWebPagesBuild || !projectHasWebRows) return std::nullopt;
    return QStringLiteral("Backup build ") + QString::number(peerBuild) +
           QStringLiteral(" can't show web pages. Update it.");
}

// Depends on the build alone, whatever the role or the project: 306 gives the warning, 307 none.
std::optional<QString> seekWarning(qint64 peerBuild) {
    if (peerBuild >= kExactSeekBuild) return std::nullopt;
    return QStringLiteral("Build ") + QString::number(peerBuild) +
           QStringLiteral(" seeks one frame early. Update both.");
}

// Stays quiet for an old peer while the project has no loop transitions, as the difference would
// not be seen.
std::optional<QString> loopWarning(qint64 peerBuild, bool projectHasLoopTransitions) {
    if (peerBuild >= kLoopTransitionBuild || !projectHasLoopTransitions) return std::nullopt;
    return QStringLiteral("Build ") + QString::number(peerBuild) +
           QStringLiteral(" loops without the transition. Update both.");
}

PeerOutputFace peerOutputFace(const std::optional<SyncMessage::OutputSettingsSnapshot>& peerOutput,
                              const QString& peerOutputKind, const QStringList& differences) {
    // Checked before the differences: without a snapshot an empty list means that nothing was
    // compared, not that the outputs match. Only the kind is shown then, in the neutral tone and
    // with no second line.
    if (!peerOutput) {
        const QString kind = peerOutputKind.isEmpty() ? QStringLiteral("—") : OutputParity::kindLabel(peerOutputKind);
        return {{kind, Tone::primary}, std::nullopt};
    }
    if (differences.isEmpty())
        return {{OutputParity::label(*peerOutput), Tone::green}, QStringLiteral("matches this machine")};
    return {{OutputParity::label(*peerOutput), Tone::orange}, differsText(differences)};
}

// The caller decides whether a match is possible, and that answer comes first: with matchable set,
// the differences are not looked at and only the help text depends on the role.
ParityRow parityRow(SyncRole role, bool matchable, const QStringList& differences, const QString& peerKind) {
    if (matchable) {
        if (role == SyncRole::backup)
            return {ParityOffer::matchButton,
                    QStringLiteral("Sets this machine's output device type, mode, format, idle content and key & fill "
                                   "to the Primary's. A different monitor can still be picked in Settings → Output "
                                   "afterwards and stays picked.")};
        return {ParityOffer::matchButton,
                QStringLiteral("Sets the backup's output device type, mode, format, idle content and key & fill to "
                               "this machine's.")};
    }
    // Found by its exact text, so the comparison that fills the list must spell this entry the
    // same way; otherwise the explanation silently drops out.
    if (role == SyncRole::backup && differences.contains(QStringLiteral("device type")))
        return {ParityOffer::noOutputText,
                QStringLiteral("No ") + OutputParity::kindLabel(peerKind) +
                    QStringLiteral(" output on this computer to match — choose one in Settings → Output.")};
    // Reached on the Primary when nothing can be matched, and on the Backup when the device type
    // is not among the differences.
    return {};
}

QString remoteFolderPathText(const QString& path) {
    return path.isEmpty() ? QStringLiteral("Not chosen — no shared folder assumed") : path;
}

QString remoteFolderHelpText(const QString& path) {
    if (path.isEmpty())
        return QStringLiteral(
            "Without a shared folder, the backup looks for each file at the same path under its own "
            "user folder. Choose the backup's share here only if you want ORVELO to copy media "
            "over.");
    return QStringLiteral(
        "Point this at the backup machine's show folder as you see it (e.g. the share mounted at "
        "/mnt/Backup_Machine/Show_Folder). ORVELO checks it for missing media and copies files "
        "into it keeping the folder structure below the show root.");
}

// Compares text only: links, ".." and letter case are not resolved, so both paths should come in
// the same absolute form.
bool isInsideHome(const QString& path, const QString& home) {
    // An empty home would become "/" below, and every absolute path would then count as inside it.
    if (path.isEmpty() || home.isEmpty()) return false;
    if (path == home) return true;
    // A home of "/" already ends with the boundary.
    const QString inside = home.endsWith(QLatin1Char('/')) ? home : home + QLatin1Char('/');
    // The closing slash keeps the match to whole folder names: with home "/home/op",
    // "/home/op/Show" is inside and "/home/operator" is not.
    return path.startsWith(inside);
}

QString ownMachineWarning() {
    return QStringLiteral(
        "⚠︎ That folder is on this computer, so the scan is checking the Primary's own files — not "
        "the backup's. Point it at the backup machine's share, or Clear it to rely on the "
        "same-path layout under the backup's user folder.");
}

// A report that has run wins over the link state, so its counts stay up after the link drops. The
// link matters only before a report, to tell waiting from not connected.
TonedText backupReportFace(bool reportRan, int present, int missing, SyncLinkState state) {
    if (reportRan)
        return {mediaCountsText(present, missing) + QStringLiteral(" — reported by the backup"),
                missing > 0 ? Tone::orange : Tone::secondary};
    if (state == SyncLinkState::connected) return {QStringLiteral("waiting for the backup's report…"), Tone::secondary};
    return {QStringLiteral("backup not connected"), Tone::secondary};
}

QString scanStatusText(bool scanRan, int found, int missing) {
    return scanRan ? mediaCountsText(found, missing) : QStringLiteral("Not scanned yet");
}

// Both the text and the tone look at scanRan first, so a leftover missing count cannot turn "Not
// scanned yet" orange.
TonedText scanStatusFace(bool scanRan, int found, int missing) {
    return {scanStatusText(scanRan, found, missing), scanRan && missing >= 1 ? Tone::orange : Tone::secondary};
}

// Names the file being worked on, not the number finished: 2 done of 10 reads "copying 3/10". The
// cap holds the last step at "10/10" instead of 11, and an empty job at "0/0".
QString copyingText(int doneFiles, int totalFiles) {
    return QStringLiteral("copying %1/%2").arg(std::min(doneFiles + 1, totalFiles)).arg(totalFiles);
}

// A running copy disables all three buttons. Otherwise scanning and replacing are open at once,
// while copying the missing files also needs a scan that ran and a count other than zero.
MediaButtons mediaButtons(bool isSyncing, bool scanRan, int scanMissing) {
    return {.scan = !isSyncing, .copyMissing = scanRan && scanMissing != 0 && !isSyncing, .replaceAll = !isSyncing};
}

}  // namespace orvelo
