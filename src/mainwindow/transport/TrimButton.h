#pragma once

// The small square buttons under the seek bar: I, O and X (a monospaced letter in a thin
// rounded outline) and B, the cue-in-black toggle (a white letter on black, outlined
// brightly while on). The whole 22 × 18 rectangle takes clicks; they never take the focus.

#include <QAbstractButton>

namespace orvelo {

class TrimButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { trim, cueBlackOff, cueBlackOn };

    TrimButton(const QString& label, const QString& help, Look look, QWidget* parent = nullptr);

    Look look() const { return look_; }
    void setLook(Look look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

}  // namespace orvelo
