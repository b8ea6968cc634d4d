#pragma once

// The timecode-outputs popover: a title, the five routes, a divider and the legend. It is
// a pop-up window, so a click elsewhere dismisses it; a click on a route opens Settings
// where that route is configured.

#include "mainwindow/column/TimecodeOutputRoutes.h"

#include <QWidget>

#include <array>

namespace orvelo {

class TCOutputRow;

class TCOutputsPopover final : public QWidget {
    Q_OBJECT
public:
    explicit TCOutputsPopover(QWidget* parent = nullptr);

    void setRows(const TCOutputRowModels& rows);
    const std::array<TCOutputRow*, kTimecodeRouteCount>& rows() const { return rows_; }
    // Shows it below the anchor's bounds, its left edge on the anchor's.
    void showBelow(const QWidget* anchor);

signals:
    void rowClicked(const TCOutputRowModel& row);
    // Dismissed by a click elsewhere, Escape, or a route's click.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::array<TCOutputRow*, kTimecodeRouteCount> rows_{};
};

}  // namespace orvelo
