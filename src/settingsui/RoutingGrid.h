#pragma once

// A routing grid of the "Audio" page: one row per output lane, one column for silence
// ("–") and one per clip channel (1 to 16). Each row shows the one cell its map entry
// chooses; a click on a cell stores that choice as one write of the whole map. While
// disabled the grid is drawn faded and ignores clicks. The lane captions sit in a label
// column that grows with the interface scale, each with an optional mark ("TC").

#include "settings/Setting.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QGridLayout;
class QLabel;

namespace orvelo {

// One clickable cell: a rounded square filled by its state, without button chrome.
class MatrixCell final : public QWidget {
    Q_OBJECT
public:
    MatrixCell(bool isSilence, int w, int h, std::function<void()> action, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const bool isSilence_;
    std::function<void()> action_;
    bool active_ = false;
};

class RoutingGrid final : public QWidget {
    Q_OBJECT
public:
    using LaneLabel = std::function<QString(int lane)>;
    using LaneMark = std::function<std::optional<QString>(int lane)>;

    RoutingGrid(Setting<ChannelMap>& map, LaneLabel label, LaneMark tcBadge, QWidget* parent = nullptr);

    int laneCount() const { return int(lanes_.size()); }
    void setLaneCount(int count);
    void setGridEnabled(bool enabled);
    // Shows the map's choices and the lanes' captions and marks as they are now.
    void refresh();

    // The cell of a lane's row under clip channel `column` (0 to 15), or under "–" for -1.
    MatrixCell* cell(int lane, int column) const;
    QLabel* laneCaption(int lane) const;
    // The lane's mark; hidden when it has none.
    QLabel* laneMark(int lane) const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Lane {
        QWidget* labelColumn;
        QLabel* caption;
        QLabel* mark;
        std::vector<MatrixCell*> cells;  // silence first, then clip channels 0 to 15
    };
    void addLane();
    void removeLastLane();
    void choose(int lane, qint64 source);
    void applyLabelWidth();

    Setting<ChannelMap>& map_;
    LaneLabel label_;
    LaneMark tcBadge_;
    bool enabled_ = true;
    QGridLayout* grid_;
    QWidget* headerLabel_;
    std::vector<Lane> lanes_;
    QGraphicsOpacityEffect* fade_;
};

}  // namespace orvelo
