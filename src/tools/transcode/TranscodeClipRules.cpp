/*
 * Plain decisions behind the clip list: which rows belong in it, which ids a choice covers, and
 * what colour or caption a state gets. The functions keep no state and change none of their
 * arguments. Most take the list that transcodeClips returns, and a set of ids stands for the
 * ticks.
 */
#include "tools/transcode/TranscodeClipRules.h"

#include "model/PlaylistItem.h"

namespace orvelo {

QList<PlaylistItem> transcodeClips(const QList<PlaylistItem>& items) {
    QList<PlaylistItem> clips;
    for (const PlaylistItem& item : items)
        if (item.kind == PlaylistItemKind::clip && !item.isStillItem() && !item.isAudioItem() && item.isAvailable())
            clips.append(item);
    return clips;
}

// Rated from the item's format on each call, so a changed format shows up without any stored
// rating to refresh.
CodecHealth codecHealth(const PlaylistItem& item) { return rateCodecHealth(item.fileInfo.format); }

QSet<QUuid> idsRated(const QList<PlaylistItem>& clips, CodecHealth health) {
    QSet<QUuid> ids;
    for (const PlaylistItem& clip : clips)
        if (codecHealth(clip) == health) ids.insert(clip.id);
    return ids;
}

// The complement of idsRated: for the same list and rating, each clip's id goes into one of the
// two sets.
QSet<QUuid> idsNotRated(const QList<PlaylistItem>& clips, CodecHealth health) {
    QSet<QUuid> ids;
    for (const PlaylistItem& clip : clips)
        if (codecHealth(clip) != health) ids.insert(clip.id);
    return ids;
}

QSet<QUuid> idsOf(const QList<PlaylistItem>& clips) {
    QSet<QUuid> ids;
    for (const PlaylistItem& clip : clips) ids.insert(clip.id);
    return ids;
}

// Walks the clips and not the ids, which keeps the list's order and leaves out ids that no longer
// have a row.
QList<PlaylistItem> tickedClips(const QList<PlaylistItem>& clips, const QSet<QUuid>& selectedIDs) {
    QList<PlaylistItem> ticked;
    for (const PlaylistItem& clip : clips)
        if (selectedIDs.contains(clip.id)) ticked.append(clip);
    return ticked;
}

// The empty check is needed because the loop alone would answer true for a list without clips.
bool allSelected(const QList<PlaylistItem>& clips, const QSet<QUuid>& selectedIDs) {
    // Counted over the listed rows: a switched row's old id may still be in the set.
    if (clips.isEmpty()) return false;
    for (const PlaylistItem& clip : clips)
        if (!selectedIDs.contains(clip.id)) return false;
    return true;
}

// Only the start of the text counts, and case matters, so any detail may follow the mark or word.
Tone statusTone(const QString& status) {
    if (status.startsWith(QStringLiteral("\u2713"))) return Tone::green;
    if (status.startsWith(QStringLiteral("Failed"))) return Tone::red;
    return Tone::secondary;
}

Tone ratingTone(CodecHealth health) {
    switch (health) {
    case CodecHealth::optimal: return Tone::green;
    case CodecHealth::ok: return Tone::secondary;
    case CodecHealth::poor: return Tone::orange;
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return Tone::secondary;
}

QString transcodeButtonCaption(qsizetype count) {
    if (count == 0) return QStringLiteral("Transcode");
    // The plural ending is a separate argument, empty for exactly one clip.
    return QStringLiteral("Transcode %1 clip%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString progressCountText(int finished, int queued) {
    return QStringLiteral("%1 of %2 done").arg(finished).arg(queued);
}

}  // namespace orvelo
