#pragma once

// The look shared by the LOOP and AUTO buttons: a symbol over a caption, in the button's
// colour inside a tinted rounded box while its mode is on, in the secondary colour otherwise.
// Its whole rectangle takes clicks. Subclasses say which symbol and caption they show.

#include <QAbstractButton>
#include <QColor>

namespace orvelo {

class TransportBadgeButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinimumSide = 40;
    static constexpr int kHorizontalPadding = 4;
    static constexpr int kSpacing = 2;
    static constexpr double kCornerRadius = 6;

    bool isActive() const { return active_; }

    virtual QString symbolName() const = 0;
    virtual QString caption() const = 0;
    QColor contentColour() const;
    QColor fillColour() const;
    QColor strokeColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    TransportBadgeButton(QColor activeColour, QWidget* parent);
    void setActive(bool active);
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;
    double symbolSize() const;

    QColor activeColour_;
    bool active_ = false;
};

}  // namespace orvelo
