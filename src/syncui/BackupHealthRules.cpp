/*
 * Turns readings of the link, the clock and the outputs into the texts and tones of the page,
 * keeping no state between calls. The timing line takes two steps: timingLabel chooses a sentence
 * from the output kinds and genlock states, and timingFace colours it by its first symbol. A label
 * that gains or loses its symbol therefore changes colour too.
 */
#include "syncui/BackupHealthRules.h"

#include "syncui/MirrorModeBannerRules.h"

#include <cmath>

namespace orvelo {
namespace {

// Qt's printf writes numbers in the C locale: a full stop, whatever the process's
// LC_NUMERIC (which std::snprintf would follow).
QString printed(const char* format, double value) { return QString::asprintf(format, value); }

double milliseconds(std::int64_t ns) { return static_cast<double>(ns) / 1'000'000.0; }

const QString kLockedPrefix = QStringLiteral("locked");
// For a plain "locked", which is only six characters long, cutting at 7 gives an empty format.
constexpr qsizetype kLockedFormatPrefixLength = 7;  // "locked:"
constexpr double kDriftAttentionFrames = 1.5;

}  // namespace

bool firingSectionShown(const QString& localOutputKind) {
    return localOutputKind != u"aja" && localOutputKind != u"bmd";
}

// The sign is always printed: 1,500,000 ns gives "+1.50 ms" and -250,000 ns gives "-0.25 ms".
QString clockOffsetText(bool healthy, std::int64_t offsetNs) {
    return healthy ? printed("%+.2f ms", milliseconds(offsetNs)) : QStringLiteral("syncing…");
}

QString probeRttText(std::int64_t rttNs) { return printed("%.2f ms", milliseconds(rttNs)); }

QString clockSkewText(double skewPPM) { return printed("%+.1f ppm", skewPPM); }

TonedText playheadDriftFace(double beaconAgeSec, double driftFrames) {
    const QString text = beaconAgeSec < 0 ? QStringLiteral("no beacon") : printed("%+.2f frames", driftFrames);
    // The size of the drift counts, not its direction: -1.6 frames is orange, while exactly 1.5 is
    // still secondary.
    return {text, std::abs(driftFrames) > kDriftAttentionFrames ? Tone::orange : Tone::secondary};
}

QString timingLabel(const QString& localKind, const QString& peerKind, const std::function<QString()>& localGenlock,
                    const QString& peerGenlock) {
    // Differing kinds outrank everything below; an empty peer kind skips the comparison.
    if (!peerKind.isEmpty() && peerKind != localKind)
        return QStringLiteral("⚠ Output types differ (") + localKind + QStringLiteral(" vs ") + peerKind +
               QStringLiteral(") — synchronized firing disabled");
    if (localKind == u"display" || localKind == u"none")
        return QStringLiteral("±1 frame (external display — genlock not applicable)");
    // Called only here, after the cases that need no genlock state have returned. An empty
    // function counts as not locked.
    const QString local = localGenlock ? localGenlock() : QString();
    const bool localLocked = local.startsWith(kLockedPrefix);
    const bool peerLocked = peerGenlock.startsWith(kLockedPrefix);
    if (localLocked && peerLocked) {
        const QString localFormat = local.mid(kLockedFormatPrefixLength);
        const QString peerFormat = peerGenlock.mid(kLockedFormatPrefixLength);
        // Formats are compared only when both sides name one, so "locked" beside "locked:" with a
        // format still counts as frame-locked.
        if (!localFormat.isEmpty() && !peerFormat.isEmpty() && localFormat != peerFormat)
            return QStringLiteral("⚠ Reference formats differ (") + localFormat + QStringLiteral(" vs ") + peerFormat +
                   QLatin1Char(')');
        return QStringLiteral("● Frame-locked — both machines genlocked");
    }
    if (localLocked) return QStringLiteral("⚠ Genlock missing on the Backup — ±1 frame");
    if (peerLocked) return QStringLiteral("⚠ Genlock missing on this machine — ±1 frame");
    return QStringLiteral("±1 frame — genlock house reference both machines for frame-lock");
}

TonedText timingFace(const QString& label) {
    if (label.startsWith(u"●")) return {label, Tone::green};
    if (label.startsWith(u"⚠")) return {label, Tone::orange};
    return {label, Tone::secondary};
}

QString mediaCopyText(int doneFiles, int totalFiles, const QString& currentFileName, double currentFileProgress) {
    // With 3 of 10 files done, the text starts "3/10 · " and goes on with the current file.
    return QString::number(doneFiles) + QLatin1Char('/') + QString::number(totalFiles) + QStringLiteral(" · ") +
           currentFileText(currentFileName, currentFileProgress);
}

QString localShowFolderText(const QString& path) {
    return path.isEmpty() ? QStringLiteral("Not set — files are found at the same path under this user's folder")
                          : path;
}

}  // namespace orvelo
