#pragma once

// The AUTO button's label: a symbol over "AUTO" (or "FIRST" when the row goes back to the
// first clip), green inside a green-tinted rounded box while an auto mode is on, in the
// secondary colour otherwise. Its whole rectangle takes clicks. The panel sets the state
// from the controller and connects clicked().

#include <QAbstractButton>

namespace orvelo {

class AutoModeLabel : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinimumSide = 40;
    static constexpr int kHorizontalPadding = 4;
    static constexpr int kSpacing = 2;
    static constexpr double kCornerRadius = 6;

    explicit AutoModeLabel(QWidget* parent = nullptr);

    // active: an auto mode is on; first: the row plays the first clip next.
    void setAutoState(bool active, bool first);
    bool isActive() const { return active_; }

    QString symbolName() const;
    QString caption() const;
    QColor contentColour() const;
    QColor fillColour() const;
    QColor strokeColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;
    double symbolSize() const;

    bool active_ = false;
    bool first_ = false;
};

}  // namespace orvelo
