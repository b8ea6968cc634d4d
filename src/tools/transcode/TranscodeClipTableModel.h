#pragma once

// The rows of the transcode window's clip table: the playlist's listed clips with their texts,
// their ticks and what the playback column shows. The ticks (`selectedIDs`) live here as ids,
// so that a row keeps its tick when rows move. Re-reads the playlist and the manager whenever
// either changes. Main thread.

#include "model/PlaylistItem.h"
#include "tools/transcode/CodecHealth.h"
#include "ui/Tone.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace orvelo {

class PlaylistManager;
class TranscodeManager;

class TranscodeClipTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { tick, clip, codec, resolution, frameRate, length, audio, size, playback, columnCount_ };
    // The second, smaller line of the clip, codec and size cells.
    static constexpr int kSecondLineRole = Qt::UserRole + 1;

    // Column widths in points; the clip column takes what is left, at least colName.
    static constexpr int colName = 170;
    static constexpr int colCodec = 130;
    static constexpr int colRes = 90;
    static constexpr int colFPS = 52;
    static constexpr int colDur = 64;
    static constexpr int colAudio = 84;
    static constexpr int colSize = 110;
    static constexpr int colStatus = 130;
    // The content width of a column; 0 for the tick, which is as wide as its checkbox.
    static int contentWidth(Column column);

    // What a row's playback cell shows, the first that applies: the progress of the row being
    // converted, the codec's rating badge while the row has no status, else its status.
    struct PlaybackCell {
        enum class Kind { progress, badge, status };
        Kind kind = Kind::badge;
        double progress = 0.0;
        QString text;
        Tone tone = Tone::secondary;
        bool operator==(const PlaybackCell&) const = default;
    };

    TranscodeClipTableModel(PlaylistManager& playlist, TranscodeManager& manager, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The listed rows as last read.
    const QList<PlaylistItem>& clips() const { return clips_; }
    bool isRunning() const;
    PlaybackCell playbackCell(int row) const;
    // Accent when ticked, else orange when the codec is rated poor, else none.
    std::optional<QColor> rowBackground(int row) const;
    bool isTicked(int row) const;

    const QSet<QUuid>& selectedIDs() const { return selectedIDs_; }
    void setSelectedIDs(const QSet<QUuid>& ids);
    // A row's checkbox or a click on it; nothing while a run is in progress.
    void toggle(int row);
    // The heading's checkbox, which works during a run too.
    bool allSelected() const;
    void setAllSelected(bool selected);

    // Reads the playlist again; rows keep their place in the view when the same ids remain.
    void refresh();

signals:
    void selectionChanged();

private:
    void rowsChanged();

    PlaylistManager& playlist_;
    TranscodeManager& manager_;
    QList<PlaylistItem> clips_;
    QSet<QUuid> selectedIDs_;
};

}  // namespace orvelo
