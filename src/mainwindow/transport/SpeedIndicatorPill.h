#pragma once

// The shuttle speed pill: its label in a capsule outline, orange for reverse and blue for
// forward. The panel decides when and where it shows.

#include <QWidget>

namespace orvelo {

class SpeedIndicatorPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHorizontalPadding = 14;
    static constexpr int kVerticalPadding = 6;

    SpeedIndicatorPill(bool isReverse, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    void setLabel(const QString& label);
    QColor colour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    bool isReverse_;
    QString label_;
};

}  // namespace orvelo
