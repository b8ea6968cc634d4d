#pragma once

// A usage bar: a capsule track and, over it, a fill in the usage colour of its share,
// moving linearly over 0.4 s to a new share. 7 points high.

#include <QVariantAnimation>
#include <QWidget>

namespace orvelo {

class UsageBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 7;

    explicit UsageBar(QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    // The fill's width once the move has ended.
    double fillWidth() const;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    double shown_ = 0;
    QVariantAnimation move_;
};

}  // namespace orvelo
