#pragma once

// What the Backup page's firing, "Media" and "Link health" sections show, decided from the
// published sync state: whether the external-display firing section is offered, the ranges
// the firing lead and the backup delay are held in, the health rows' texts and colours, the
// "Timing" row's verdict on the pair and the local show folder's text. Numbers in the
// status texts are written with a full stop whatever the operator's locale. Plain values,
// no widgets.

#include "syncui/BackupPairingRules.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

namespace orvelo {

// An AJA or DeckLink output always fires at the shared deadline: the switch is offered only
// for any other output kind (an external display, none, or not reported).
bool firingSectionShown(const QString& localOutputKind);

// What a committed firing lead (ms) and backup delay (s) are held in.
inline constexpr std::pair<double, double> kFiringLeadRangeMs{50, 500};
inline constexpr std::pair<double, double> kBackupDelayRangeSec{0, 30};

// "+1.23 ms" while the clock is healthy, "syncing…" before.
QString clockOffsetText(bool healthy, std::int64_t offsetNs);
// "0.85 ms".
QString probeRttText(std::int64_t rttNs);
// "+2.0 ppm".
QString clockSkewText(double skewPPM);
// "+0.40 frames", or "no beacon" before the Primary's first; orange beyond 1.5 frames either
// way, whichever text shows.
TonedText playheadDriftFace(double beaconAgeSec, double driftFrames);

// The expected timing quality of the pair. The local genlock is asked only when the output
// kinds do not already decide.
QString timingLabel(const QString& localKind, const QString& peerKind, const std::function<QString()>& localGenlock,
                    const QString& peerGenlock);
// Green for "●", orange for "⚠", else secondary.
TonedText timingFace(const QString& label);

// "3/10 · clip.mov 42%" while media is copied.
QString mediaCopyText(int doneFiles, int totalFiles, const QString& currentFileName, double currentFileProgress);

// The local show folder's path, or what happens while none is set.
QString localShowFolderText(const QString& path);

}  // namespace orvelo
