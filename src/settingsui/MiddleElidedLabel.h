#pragma once

// A one-line label that shows its whole text when it fits and otherwise drops characters
// from the middle, so that both ends of a long path stay readable. It takes whatever
// width its row leaves it.

#include <QLabel>

namespace orvelo {

class MiddleElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as painted at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvelo
