#pragma once

// One route of the timecode-outputs popover: its state dot, its label (struck through
// where the output lacks the route), its badge, "off" or "n/a", and a chevron. A click
// opens Settings where the route is configured.

#include "mainwindow/column/TimecodeOutputRoutes.h"

#include <QAbstractButton>

namespace orvelo {

class TCOutputRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TCOutputRow(QWidget* parent = nullptr);

    void setModel(TCOutputRowModel model);
    const TCOutputRowModel& model() const { return model_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TCOutputRowModel model_;
    bool isHovered_ = false;
};

}  // namespace orvelo
