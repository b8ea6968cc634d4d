#pragma once

// The 8-point dot beside a status text: green while the thing it reports is live, the
// secondary text colour otherwise.

#include <QWidget>

namespace orvelo {

class StatusDot final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 8;

    explicit StatusDot(QWidget* parent = nullptr);

    void setLive(bool live);
    bool isLive() const { return live_; }
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool live_ = false;
};

// The dark appearance's system green, for live states.
QColor liveGreen();
// The dark appearance's system red, for failures.
QColor failureRed();
// The secondary text colour of a widget's palette.
QColor secondaryTextColor(const QWidget& widget);

}  // namespace orvelo
