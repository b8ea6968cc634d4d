#pragma once

// Which playlist rows the transcode window lists and which of them its buttons tick.
// Plain functions over rows; no widgets.

#include "tools/transcode/CodecHealth.h"
#include "ui/Tone.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace orvelo {

struct PlaylistItem;

// The playable video clips of a playlist, in its order: clip rows that are neither stills nor
// audio files and whose file can be read.
QList<PlaylistItem> transcodeClips(const QList<PlaylistItem>& items);

CodecHealth codecHealth(const PlaylistItem& item);
// Ids of the clips rated `health`, or of those not rated it.
QSet<QUuid> idsRated(const QList<PlaylistItem>& clips, CodecHealth health);
QSet<QUuid> idsNotRated(const QList<PlaylistItem>& clips, CodecHealth health);
QSet<QUuid> idsOf(const QList<PlaylistItem>& clips);

// The ticked clips in playlist order.
QList<PlaylistItem> tickedClips(const QList<PlaylistItem>& clips, const QSet<QUuid>& selectedIDs);
// The select-all checkbox: on only when there are clips and every one is ticked.
bool allSelected(const QList<PlaylistItem>& clips, const QSet<QUuid>& selectedIDs);

// The colour of a row's conversion status: green for "✓ …", red for "Failed…", else secondary.
Tone statusTone(const QString& status);
// The colour of a codec rating's badge: green, secondary or orange.
Tone ratingTone(CodecHealth health);

// "Transcode", "Transcode 1 clip", "Transcode 2 clips".
QString transcodeButtonCaption(qsizetype count);
// "1 of 3 done".
QString progressCountText(int finished, int queued);

}  // namespace orvelo
