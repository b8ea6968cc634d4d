/*
 * Serves the listed clips to a table view as texts, tints and ticks, and turns clicks into changes
 * of the ticked set. Changes in the playlist or the manager arrive through refresh(), which swaps
 * the row list; data() then works each text out from the stored clip on every call instead of
 * caching it. Playback cells and toggling also consult the manager live. Ticks change through
 * setSelectedIDs(), which repaints the rows first and then tells listeners.
 */
#include "tools/transcode/TranscodeClipTableModel.h"

#include "model/PlaylistManager.h"
#include "tools/transcode/TranscodeClipRules.h"
#include "tools/transcode/TranscodeClipTexts.h"
#include "tools/transcode/TranscodeManager.h"

#include <QFileInfo>

#include <algorithm>

namespace orvelo {
namespace {

// Passed with both row tones, so ticked and poorly rated rows differ in hue and not in strength.
constexpr double kRowTint = 0.1;

// The tick and playback columns fall to the default and give a null string: data() answers
// playback before calling this, and a tick is carried by its own role. The size case looks at the
// file on disk each time the cell is asked for.
QString firstLine(const PlaylistItem& item, int column) {
    const VideoFileInfo& info = item.fileInfo;
    switch (column) {
    case TranscodeClipTableModel::clip: return item.displayName;
    case TranscodeClipTableModel::codec: return codecDisplayName(info.format);
    case TranscodeClipTableModel::resolution: return clipResolutionText(info);
    case TranscodeClipTableModel::frameRate: return clipFrameRateText(info.frameRate);
    case TranscodeClipTableModel::length: return durationText(info.duration);
    case TranscodeClipTableModel::audio: return clipAudioText(info);
    case TranscodeClipTableModel::size: return sizeAndBitrate(item).size;
    default: return {};
    }
}

// Returns a QVariant so that a cell with no second line yields an invalid value, not an empty
// text; a size without a bitrate is such a cell.
QVariant secondLine(const PlaylistItem& item, int column) {
    switch (column) {
    case TranscodeClipTableModel::clip: return QFileInfo(item.filePath()).fileName();
    case TranscodeClipTableModel::codec: return containerAndPixelFormatText(item.fileInfo);
    case TranscodeClipTableModel::size:
        if (auto bitrate = sizeAndBitrate(item).bitrate) return *bitrate;
        return {};
    default: return {};
    }
}

Qt::Alignment alignment(int column) {
    const bool leading = column == TranscodeClipTableModel::clip || column == TranscodeClipTableModel::codec ||
                         column == TranscodeClipTableModel::playback;
    return (leading ? Qt::AlignLeading : Qt::AlignHCenter) | Qt::AlignVCenter;
}

}  // namespace

int TranscodeClipTableModel::contentWidth(Column column) {
    switch (column) {
    case clip: return colName;
    case codec: return colCodec;
    case resolution: return colRes;
    case frameRate: return colFPS;
    case length: return colDur;
    case audio: return colAudio;
    case size: return colSize;
    case playback: return colStatus;
    default: return 0;
    }
}

TranscodeClipTableModel::TranscodeClipTableModel(PlaylistManager& playlist, TranscodeManager& manager, QObject* parent)
    : QAbstractTableModel(parent), playlist_(playlist), manager_(manager) {
    connect(&playlist_, &PlaylistManager::itemsChanged, this, &TranscodeClipTableModel::refresh);
    connect(&manager_, &TranscodeManager::changed, this, &TranscodeClipTableModel::refresh);
    clips_ = transcodeClips(playlist_.items());
}

int TranscodeClipTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(clips_.size());
}

int TranscodeClipTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant TranscodeClipTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= clips_.size()) return {};
    const PlaylistItem& item = clips_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == playback) return playbackCell(index.row()).text;
        return firstLine(item, index.column());
    case kSecondLineRole: return secondLine(item, index.column());
    case Qt::CheckStateRole:
        if (index.column() == tick) return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(index.column()));
    case Qt::BackgroundRole:
        if (auto color = rowBackground(index.row())) return *color;
        return {};
    default: return {};
    }
}

QVariant TranscodeClipTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Indexed by Column, so the order here must follow the enum; the empty first entry is the
    // tick's.
    static const char* const kTitles[] = {
        "", "Clip", "Codec", "Resolution", "fps", "Length", "Audio", "Size \u00B7 Bitrate", "Playback"};
    if (role == Qt::DisplayRole && section >= 0 && section < columnCount_) return QString::fromUtf8(kTitles[section]);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignment(section));
    return {};
}

bool TranscodeClipTableModel::isRunning() const { return manager_.isRunning(); }

bool TranscodeClipTableModel::isTicked(int row) const { return selectedIDs_.contains(clips_.at(row).id); }

TranscodeClipTableModel::PlaybackCell TranscodeClipTableModel::playbackCell(int row) const {
    const PlaylistItem& item = clips_.at(row);
    // The progress cell carries no text, so the display role is empty for the row being converted.
    if (manager_.isRunning() && manager_.currentItemID() == item.id)
        return {PlaybackCell::Kind::progress, manager_.currentProgress(), {}, Tone::accent};
    const auto status = manager_.statusByItem().constFind(item.id);
    if (status == manager_.statusByItem().constEnd()) {
        const CodecHealth health = codecHealth(item);
        return {PlaybackCell::Kind::badge, 0.0, displayText(health), ratingTone(health)};
    }
    return {PlaybackCell::Kind::status, 0.0, *status, statusTone(*status)};
}

std::optional<QColor> TranscodeClipTableModel::rowBackground(int row) const {
    if (isTicked(row)) return toneColor(Tone::accent, kRowTint);
    if (codecHealth(clips_.at(row)) == CodecHealth::poor) return toneColor(Tone::orange, kRowTint);
    return std::nullopt;
}

void TranscodeClipTableModel::setSelectedIDs(const QSet<QUuid>& ids) {
    // An unchanged set emits nothing, which also stops a listener that writes the same set back
    // from looping.
    if (ids == selectedIDs_) return;
    selectedIDs_ = ids;
    rowsChanged();
    emit selectionChanged();
}

void TranscodeClipTableModel::toggle(int row) {
    if (manager_.isRunning() || row < 0 || row >= clips_.size()) return;
    // Works on a copy so that setSelectedIDs() still has the old set to compare with.
    QSet<QUuid> ids = selectedIDs_;
    const QUuid& id = clips_.at(row).id;
    // remove() is false when the id was absent, so one test serves both ways: {A, B} toggled at A
    // becomes {B}, and toggled again {A, B}.
    if (!ids.remove(id)) ids.insert(id);
    setSelectedIDs(ids);
}

bool TranscodeClipTableModel::allSelected() const { return orvelo::allSelected(clips_, selectedIDs_); }

void TranscodeClipTableModel::setAllSelected(bool selected) {
    // Replaces the whole set, so ids of clips no longer listed go too, whichever way the checkbox
    // turns.
    setSelectedIDs(selected ? idsOf(clips_) : QSet<QUuid>{});
}

void TranscodeClipTableModel::refresh() {
    QList<PlaylistItem> clips = transcodeClips(playlist_.items());
    // Order counts as well as content: A, B, C becoming A, C, B is a reset, while the same three
    // ids with a new duration only repaint. The ticks are not touched either way.
    const bool sameRows = clips.size() == clips_.size() &&
                          std::equal(clips.begin(), clips.end(), clips_.begin(),
                                     [](const PlaylistItem& a, const PlaylistItem& b) { return a.id == b.id; });
    if (sameRows) {
        clips_ = std::move(clips);
        rowsChanged();
        return;
    }
    beginResetModel();
    clips_ = std::move(clips);
    endResetModel();
    // The select-all checkbox reads the listed rows too.
    emit selectionChanged();
}

void TranscodeClipTableModel::rowsChanged() {
    // With no rows the last index would be at row -1, which is invalid.
    if (clips_.isEmpty()) return;
    emit dataChanged(index(0, 0), index(int(clips_.size()) - 1, columnCount_ - 1));
}

}  // namespace orvelo
