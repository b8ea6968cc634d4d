#pragma once

// A round transport button (previous, J, play/pause, L, next): a filled circle with a white
// symbol, drawn as its look says. Binds to nothing; the panel sets the look from the state
// and connects clicked() to the controller.

#include <QAbstractButton>

#include "mainwindow/transport/TransportButtonLook.h"

namespace orvelo {

class TransportRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TransportRoundButton(RoundButtonLook look, QWidget* parent = nullptr);

    const RoundButtonLook& look() const { return look_; }
    void setLook(const RoundButtonLook& look);

    // The circle inside the widget (the widget leaves room below for the shadow).
    QRectF circleRect() const;
    // The symbol's side in points: the size of the look's text style at the interface scale.
    double symbolSize() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RoundButtonLook look_;
};

}  // namespace orvelo
