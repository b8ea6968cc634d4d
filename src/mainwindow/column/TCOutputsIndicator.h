#pragma once

// The "TC a/b" button at the left of the metrics bar: how many of the timecode routes the
// output offers are on. A click toggles the popover that lists them; the popover's shown
// state is the window's, so any route's click or a dismissal closes it.

#include "mainwindow/column/PreviewColumnServices.h"
#include "mainwindow/column/TimecodeOutputRoutes.h"

#include <QAbstractButton>

namespace orvelo {

class TCOutputsPopover;

class TCOutputsIndicator final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TCOutputsIndicator(const PreviewColumnServices& services, QWidget* parent = nullptr);

    const TCOutputStates& states() const { return states_; }
    // Null until first shown.
    TCOutputsPopover* popover() const { return popover_; }

    // Reads the device flags and the settings afresh.
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showPopoverIfAsked();
    void openRow(const TCOutputRowModel& row);

    PreviewColumnServices services_;
    TCOutputStates states_{};
    TCOutputsPopover* popover_ = nullptr;
};

}  // namespace orvelo
